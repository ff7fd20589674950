/*
 * Holds one secret in a file-local string. Loading empties it, then takes the configured file's
 * secret or, failing a file, makes one for a class preset. With neither it stays empty and nothing
 * matches.
 */
#include "core/teacher_token.h"

#include "core/secrets.h"
#include "core/settings.h"

namespace {
std::string token;
} // namespace

bool teacher_token_load(std::string& error)
{
    token.clear();
    if (settings.teacher_token_file)
        return secret_from_file(settings.teacher_token_file, token, error);
    if (settings.class_preset) {
        token = secret_make(TEACHER_TOKEN_GROUPS);
        if (token.empty()) {
            error = "no random bytes for a teacher token";
            return false;
        }
    }
    return true;
}

const std::string& teacher_token()
{
    return token;
}

bool teacher_token_matches(std::string_view given)
{
    return !token.empty() && secret_equal(given, token);
}
