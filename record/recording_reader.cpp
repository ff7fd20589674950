// The recording reader (see recording_reader.h). The streams of the file are
// inflated one after another into a buffer from which whole records are cut;
// a stream that ends early (the file cut off) or does not inflate (damage)
// ends the recording there.
#include "record/recording_reader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "core/regular_file.h"
#include "record/byte_codec.h"
#include "record/frame_codec.h"

namespace {
constexpr size_t IN_CHUNK = 64 * 1024;
constexpr size_t OUT_CHUNK = 256 * 1024;
constexpr uint64_t MAX_RECORD = 64 * 1024 * 1024; // far above any frame's record
} // namespace

struct recording_reader::inflater {
    z_stream stream{};
    bool in_stream = false; // inside a stream that has not ended
    uint8_t in[IN_CHUNK];
    uint8_t out[OUT_CHUNK];
};

recording_reader::recording_reader()
    : z(std::make_unique<inflater>()), state(std::make_unique<recorded_frame>()),
      decoding(std::make_unique<recorded_frame>())
{
    state->scene.marks.reserve(MAX_FRAME_MARKS);
    decoding->scene.marks.reserve(MAX_FRAME_MARKS);
    blank_frame(*state);
    inflateInit(&z->stream);
}

recording_reader::~recording_reader()
{
    inflateEnd(&z->stream);
    if (file)
        std::fclose(file);
}

bool recording_reader::open(const char* path, std::string& error)
{
    // A replay reads the file through once to count its frames, then again
    // to play them: a pipe could give them only once, and a device that never
    // ends would be counted for ever.
    std::string why;
    const int fd = open_regular_file(path, why);
    file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        error = std::string(path) + ": " + (fd >= 0 ? std::strerror(errno) : why);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    uint8_t header[RECORDING_HEADER_SIZE];
    const size_t got = std::fread(header, 1, sizeof header, file);
    if (got < sizeof header || std::memcmp(header, RECORDING_MAGIC, sizeof RECORDING_MAGIC) != 0) {
        error = std::string(path) + " is not a Quorvane recording";
        return false;
    }
    uint32_t file_version = 0;
    for (int i = 0; i < 4; i++)
        file_version |= static_cast<uint32_t>(header[sizeof RECORDING_MAGIC + static_cast<size_t>(i)]) << (8 * i);
    if (file_version < RECORDING_OLDEST_VERSION || file_version > RECORDING_VERSION) {
        error = std::string(path) + " is a Quorvane recording of version " + std::to_string(file_version) +
                ", which this program cannot read (it reads versions " + std::to_string(RECORDING_OLDEST_VERSION) +
                " to " + std::to_string(RECORDING_VERSION) + ")";
        return false;
    }
    version = file_version;
    struct stat at_open;
    if (fstat(fileno(file), &at_open) == 0) {
        size_at_open = at_open.st_size;
        time_at_open = at_open.st_mtim;
    }
    rewind();
    return true;
}

bool recording_reader::file_differs()
{
    struct stat now;
    return fstat(fileno(file), &now) != 0 || now.st_size != size_at_open ||
           now.st_mtim.tv_sec != time_at_open.tv_sec || now.st_mtim.tv_nsec != time_at_open.tv_nsec;
}

bool recording_reader::rewind()
{
    const bool back_at_start = std::fseek(file, static_cast<long>(RECORDING_HEADER_SIZE), SEEK_SET) == 0;
    inflateReset(&z->stream);
    z->stream.avail_in = 0;
    z->in_stream = false;
    pending.clear();
    taken = 0;
    at_end = false;
    damaged = false;
    blank_frame(*state);
    return back_at_start;
}

// Inflates some more of the file onto `pending`; false when nothing more comes.
bool recording_reader::inflate_more()
{
    z_stream& s = z->stream;
    for (;;) {
        if (s.avail_in == 0) {
            // Bytes of a file that changed since it was opened would not go
            // with the frames read so far: the recording ends here.
            file_changed = file_changed || file_differs();
            if (file_changed)
                return false;
            s.next_in = z->in;
            s.avail_in = static_cast<uInt>(std::fread(z->in, 1, IN_CHUNK, file));
            if (s.avail_in == 0) {
                // A stream still open here was cut off with the file.
                damaged = damaged || z->in_stream;
                return false;
            }
        }
        s.next_out = z->out;
        s.avail_out = OUT_CHUNK;
        const int result = inflate(&s, Z_NO_FLUSH);
        z->in_stream = true;
        const size_t made = OUT_CHUNK - s.avail_out;
        pending.insert(pending.end(), z->out, z->out + made);
        if (result == Z_STREAM_END) {
            // The next stream starts right after this one.
            inflateReset(&s);
            z->in_stream = false;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            damaged = true;
            return made > 0;
        }
        if (made > 0)
            return true;
    }
}

const uint8_t* recording_reader::whole_record(size_t& length, size_t& header)
{
    while (!at_end) {
        // A whole record in hand: its length, then that many bytes.
        const uint8_t* from = pending.data() + taken;
        byte_reader r(from, pending.size() - taken);
        const uint64_t n = r.uvar();
        if (r.ok() && n > MAX_RECORD) {
            damaged = true;
            break;
        }
        header = static_cast<size_t>(r.position() - from);
        if (r.ok() && pending.size() - taken - header >= n) {
            length = static_cast<size_t>(n);
            return from + header;
        }
        // Keep only the unread part, then read on.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(taken));
        taken = 0;
        if (!inflate_more()) {
            damaged = damaged || !pending.empty();
            break;
        }
    }
    at_end = true;
    return nullptr;
}

const recorded_frame* recording_reader::next()
{
    size_t length = 0, header = 0;
    const uint8_t* body = whole_record(length, header);
    if (!body)
        return nullptr;
    taken += header + length;
    // Into a copy, so that a record that does not decode leaves the state of
    // the last whole frame.
    *decoding = *state;
    if (!decode_frame(body, length, version, *decoding)) {
        damaged = true;
        at_end = true;
        return nullptr;
    }
    state.swap(decoding);
    return state.get();
}

bool recording_reader::peek(uint64_t& time_us, bool& repaint)
{
    size_t length = 0, header = 0;
    const uint8_t* body = whole_record(length, header);
    if (!body)
        return false;
    return peek_frame(body, length, state->time_us, time_us, repaint);
}
