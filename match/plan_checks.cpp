// The shared checks of plan files (see plan_checks.h).
#include "match/plan_checks.h"

#include <cmath>

// Plain joining: "/m" and "a/../b" give "/m/a/../b", and an empty path gives the folder with a
// slash after it.
std::string absolute(const std::string& folder, const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return folder + "/" + path;
}

bool whole(const json_document& v, double lo, double hi)
{
    if (!v.is_number())
        return false;
    // Read as a double, so 3.0 passes as whole and 3.5 does not; both bounds are allowed values.
    const double n = v.get<double>();
    return std::floor(n) == n && n >= lo && n <= hi;
}

bool plan_checks::fail(const std::string& what)
{
    error = what;
    return false;
}

bool plan_checks::flag(const json_document& doc, const char* key, bool& out, bool* given)
{
    const json_document* v = json_member(doc, key);
    if (!v)
        return true;
    if (!v->is_boolean())
        return fail(std::string("\"") + key + "\" must be true or false");
    out = v->get<bool>();
    // Only ever set to true, so the caller starts it at false.
    if (given)
        *given = true;
    return true;
}

// `what` ends the message's sentence after "must be"; on a refusal `n` keeps its value.
bool plan_checks::number(const json_document& doc, const char* key, double lo, double hi, const char* what, double& n)
{
    const json_document* v = json_member(doc, key);
    if (!v)
        return true;
    if (!whole(*v, lo, hi))
        return fail(std::string("\"") + key + "\" must be " + what);
    n = v->get<double>();
    return true;
}
