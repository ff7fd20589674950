// What the readers of match and tournament files share: paths taken from
// the file's folder, and the checks of a key's value, each refusing with a
// message that names the key. Any thread; no shared state.
#pragma once

#include <string>

#include "match/json_reader.h"

// `path` as it is when absolute, else within `folder`.
std::string absolute(const std::string& folder, const std::string& path);

// A whole number from lo to hi.
bool whole(const json_document& v, double lo, double hi);

class plan_checks {
public:
    plan_checks(const std::string& f, std::string& e) : folder(f), error(e) {}

protected:
    const std::string& folder;   // relative paths start here
    std::string& error;          // the fault, when there is one

    // False, with the fault.
    bool fail(const std::string& what);

    // Each of these leaves its out value (the default) when the key is not
    // there; `given` says whether it was.
    bool flag(const json_document& doc, const char* key, bool& out, bool* given = nullptr);
    bool number(const json_document& doc, const char* key, double lo, double hi, const char* what, double& n);
};
