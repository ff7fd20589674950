// The class code's admission of clients (see class_code.h).
#include "server/class_code.h"

#include "core/address_strikes.h"
#include "core/log.h"
#include "core/secrets.h"
#include "core/settings.h"
#include "server/admission.h"
#include "server/clients.h"
#include "server/peer_text.h"

#include <atomic>

namespace {
std::string code;
std::vector<std::string> bot_codes;
std::atomic<bool> codes_required{false}; // the class code or the bots' codes are set
void (*bot_admitted)(int bot, int tid) = nullptr;

// Wrong codes per address; the server thread's, under the world lock.
address_strikes wrong_codes(WRONG_CODES_ALLOWED, WRONG_CODE_WINDOW);

log_limit wrong_lines, barred_lines, late_lines;

// A wrong code from client `c`: logged without what it sent; past the
// allowance its connection ends after the reply.
void wrong_code(client& cl, double now)
{
    const peer_text who = describe_peer(cl.peer);
    const int count = bot_codes.empty() ? wrong_codes.note(cl.peer.sin_addr.s_addr, now) : 0;
    log_limited(wrong_lines, "class_code(): wrong class code from %s %d\n", who.address, who.port);
    if (!bot_codes.empty()) {
        cl.close_after_turn = 1;
        return;
    }
    if (count < WRONG_CODES_ALLOWED)
        return;
    log_limited(barred_lines, "class_code(): %s sent %d wrong class codes; refused for %.0f s\n", who.address,
                count, WRONG_CODE_WINDOW);
    cl.close_after_turn = 1;
}

// The class code of the settings: given, from a file, or made up for --class.
bool class_code_read(std::string& error)
{
    if (settings.class_code_file)
        return secret_from_file(settings.class_code_file, code, error);
    if (settings.class_code) {
        std::string why;
        if (!secret_valid(settings.class_code, why)) {
            error = std::string("the class code ") + why;
            return false;
        }
        code = settings.class_code;
        return true;
    }
    if (settings.class_preset) {
        code = secret_make(CLASS_CODE_GROUPS);
        if (code.empty()) {
            error = "no random bytes for a class code";
            return false;
        }
    }
    return true;
}
} // namespace

bool class_code_load(std::string& error)
{
    code.clear();
    wrong_codes.clear();
    const bool loaded = class_code_read(error);
    codes_required = !code.empty() || !bot_codes.empty();
    return loaded;
}

const std::string& class_code()
{
    return code;
}

void class_codes_for_bots(const std::vector<std::string>& codes, void (*admitted)(int bot, int tid))
{
    bot_codes = codes;
    bot_admitted = admitted;
    codes_required = !code.empty() || !bot_codes.empty();
}

bool class_code_required()
{
    return codes_required;
}

bool class_code_barred(const sockaddr_in& peer, double now)
{
    return !code.empty() && wrong_codes.barred(peer.sin_addr.s_addr, now);
}

namespace {
// The bot whose code `given` is (every code looked at, whichever matches);
// -1 for the class code, -2 for none.
int code_given(const char* given)
{
    int found = !code.empty() && secret_equal(given, code) ? -1 : -2;
    for (size_t k = 0; k < bot_codes.size(); k++)
        if (secret_equal(given, bot_codes[k]))
            found = static_cast<int>(k);
    return found;
}
} // namespace

int class_code_command(int c, const char* given, double now)
{
    if (!class_code_required())
        return -1; // no such command on a field without a code
    client& cl = clients[c];
    const int bot = code_given(given);
    if (bot == -2) {
        wrong_code(cl, now);
        return -1;
    }
    if (cl.tid >= 0)
        return 0;
    const int tid = client_turtle(c, cl.peer);
    if (tid < 0) {
        note_no_turtle(cl.peer);
        cl.close_after_turn = 1;
        return -1;
    }
    cl.tid = tid;
    cl.admit_by = 0;
    if (bot >= 0 && bot_admitted)
        bot_admitted(bot, tid);
    return 0;
}

bool class_code_overdue(int c, double now)
{
    const client& cl = clients[c];
    if (cl.sock < 0 || cl.tid >= 0 || now < cl.admit_by)
        return false;
    const peer_text who = describe_peer(cl.peer);
    log_limited(late_lines, "class_code(): no class code from %s %d within %.0f s\n", who.address, who.port,
                CODE_PATIENCE);
    return true;
}
