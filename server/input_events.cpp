// The input boxes of the clients' viewer pages (see input_events.h).
#include "server/input_events.h"

#include <cstring>

#include "core/world.h"

namespace {

// Keeps a ring of short event texts for each client slot. input_box_of turns the secret a page
// sends into a slot, input_box_put appends a text there and raises the turtle's event bit, and
// input_box_take hands the texts back oldest first.
struct input_box {
    char secret[SECRET_MAX + 1];
    char events[INPUT_QUEUE][INPUT_TEXT_SIZE];
    // The oldest text is at `first`, the next free slot at (first + count) % INPUT_QUEUE.
    int first, count;
};

input_box boxes[MAX_CLIENT];

} // namespace

void input_box_clear(int c)
{
    boxes[c].secret[0] = '\0';
    boxes[c].first = boxes[c].count = 0;
}

void input_box_open(int c, std::string_view secret)
{
    input_box_clear(c);
    const std::size_t n = secret.size() < SECRET_MAX ? secret.size() : SECRET_MAX;
    std::memcpy(boxes[c].secret, secret.data(), n);
    boxes[c].secret[n] = '\0';
}

int input_box_of(std::string_view secret)
{
    int found = -1;
    // Every box is compared, so the time says nothing of which matched.
    for (int c = 0; c < MAX_CLIENT; c++) {
        const bool open = clients[c].sock >= 0 && boxes[c].secret[0] != '\0';
        // `open` comes second because && would otherwise skip the comparison for a closed box.
        if (secret_equal(secret, boxes[c].secret) && open)
            found = c;
    }
    return found;
}

void input_box_put(int c, std::string_view text)
{
    input_box& box = boxes[c];
    // With first 5 and 64 waiting, the oldest is dropped: first becomes 6 and the new text goes to
    // (6 + 63) % 64 = 5, the slot just freed.
    if (box.count == INPUT_QUEUE) {
        box.first = (box.first + 1) % INPUT_QUEUE;
        box.count--;
    }
    char* slot = box.events[(box.first + box.count) % INPUT_QUEUE];
    const std::size_t n = text.size() < INPUT_TEXT_SIZE - 1 ? text.size() : INPUT_TEXT_SIZE - 1;
    std::memcpy(slot, text.data(), n);
    slot[n] = '\0';
    box.count++;
    const int32_t tid = clients[c].tid;
    if (tid >= 0)
        turtles[tid].events |= event::input_waiting;
}

int input_box_take(int c, char (&text)[INPUT_TEXT_SIZE])
{
    input_box& box = boxes[c];
    text[0] = '\0';
    if (box.count == 0)
        return 0;
    std::memcpy(text, box.events[box.first], INPUT_TEXT_SIZE);
    box.first = (box.first + 1) % INPUT_QUEUE;
    box.count--;
    return box.count;
}
