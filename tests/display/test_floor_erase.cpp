// An erase repaints only the part of the floor that the erased marks
// covered, and the floor it leaves is, pixel for pixel, the floor that a
// repaint of the whole of it and the remaining marks give: drawn offscreen
// by the display's own frame, on the black floor, a coloured one and the
// battle floor, with lines, points, polygons, brush strokes and labels of
// three owners over each other; and so is the fine floor that browsers
// coming close ask for.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "core/floor_image.h"
#include "core/settings.h"
#include "display/bitmap_text.h"
#include "display/floor_keeping.h"
#include "display/frame.h"
#include "display/offscreen.h"
#include "display/window.h"
#include "record/kept_marks.h"
#include "sim/floor_tiles.h"
#include "sim/frame_scene.h"

namespace {

constexpr mark_owner ALICE{1, 0}, BOB{2, 0}, CAROL{3, 4};

struct area {
    double x0, y0, x1, y1;
};

enum mark_kind { line, dot, polygon, brush, label, any_kind };

// Where Bob draws, and what: marks of one kind within one tile, whose widths
// reach into the tiles around it; marks of every kind in two opposite
// corners, or across the whole floor.
struct bob_case {
    const char* name;
    mark_kind kind;
    area in[2];
};

// One mark of `owner` within `in`, of kind k % 5, its widths and sizes drawn at random.
owned_marks mark(std::mt19937& random, mark_owner owner, area in, int k)
{
    std::uniform_real_distribution<double> x(in.x0, in.x1), y(in.y0, in.y1), unit(0, 1);
    const auto up_to = [&random](int most) { return 1 + static_cast<int>(random() % static_cast<unsigned>(most)); };
    owned_marks m;
    std::memset(&m, 0, sizeof m);
    m.owner = owner;
    floor_marks& f = m.marks;
    const rgb color = {unit(random), unit(random), unit(random)};
    // Pieces reach at most 20 units from a point of the area, so that the
    // others' marks over Bob's tile leave some of what he drew showing.
    const point near = {x(random), y(random)};
    std::uniform_real_distribution<double> offset(-20, 20);
    const auto corner = [&](int i) {
        f.corners[i] = {{near.x + (i == 0 ? 0 : offset(random)), near.y + (i == 0 ? 0 : offset(random))},
                        {unit(random), unit(random), unit(random)}};
    };
    switch (k % 5) {
    case 0:
        f.piece = piece_kind::line;
        f.piece_size = up_to(12);
        f.corner_count = 2;
        corner(0);
        corner(1);
        break;
    case 1:
        f.piece = piece_kind::point;
        f.piece_size = up_to(9);
        f.corner_count = 1;
        corner(0);
        break;
    case 2:
        f.piece = piece_kind::polygon;
        f.corner_count = 2 + up_to(4);
        for (int i = 0; i < f.corner_count; i++)
            corner(i);
        break;
    case 3: { // a brush stroke, its dabs blending with what lies under them
        f.curve = up_to(2) == 1 ? curve_call::straight : curve_call::first;
        const int bend = up_to(3) - 2;
        for (int i = 0; i < 3; i++)
            f.curve_points[i] = {near.x + 3 * i, near.y + 2 * i * bend};
        f.curve_widths[0] = 2 + up_to(10);
        f.curve_widths[1] = 1 + up_to(7);
        f.dab_color = color;
        break;
    }
    default:
        f.has_label = true;
        f.label_at = near;
        f.label_color = color;
        std::snprintf(f.label, sizeof f.label, "mark %d of %d", k, owner.tid);
        break;
    }
    return m;
}

// The frames' marks: the three owners take turns, frame after frame.
constexpr area EVERYWHERE = {-250, -250, 250, 250};
// The inside of one tile, two or three pixels from its edges: further than
// the margin a mark's box has, nearer than half the wider marks.
constexpr area TILE = {35, -61, 45, -51};
static_assert(FLOOR_TILE_PIXELS == 16 && int(TILE.x0 - field_min) % 16 == 3 && int(TILE.y0 - field_min) % 16 == 3);

std::vector<std::vector<owned_marks>> drawings(const bob_case& bob)
{
    std::mt19937 random(11);
    std::vector<std::vector<owned_marks>> frames(6);
    int k = 0;
    for (auto& frame : frames)
        for (int i = 0; i < 90; i++, k++) {
            if (i % 3 == 1) {
                const int kind = bob.kind == any_kind ? k : 5 * k + bob.kind;
                frame.push_back(mark(random, BOB, bob.in[k % 2], kind));
                continue;
            }
            // Some of the others' marks over and around Bob's tile, not so many that they hide it.
            const area in = k % 11 == 0 ? area{TILE.x0 - 40, TILE.y0 - 40, TILE.x1 + 40, TILE.y1 + 40} : EVERYWHERE;
            frame.push_back(mark(random, i % 3 == 0 ? ALICE : CAROL, in, k));
        }
    return frames;
}

std::vector<owned_marks> without(const std::vector<owned_marks>& marks, std::initializer_list<mark_owner> gone)
{
    std::vector<owned_marks> kept;
    for (const owned_marks& m : marks)
        if (std::find(gone.begin(), gone.end(), m.owner) == gone.end())
            kept.push_back(m);
    return kept;
}

class FloorErase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        settings.headless = true; // the bitmap text of the offscreen frame
        opened = offscreen_open();
        if (opened) {
            window_gl_setup();
            bitmap_text_offscreen_start();
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(opened) << "no offscreen GL context";
        scene = std::make_unique<frame_scene>();
        scene_blank(*scene);
    }

    void TearDown() override { floor_keeping_keep_at_most(KEPT_MARKS_MAX); }

    // One frame: the floor repainted or not, owners erased, new marks.
    void frame(const scene_floor& floor, std::initializer_list<mark_owner> erased,
               const std::vector<owned_marks>& marks)
    {
        scene->floor = floor;
        scene->erased_count = 0;
        for (const mark_owner& o : erased)
            scene_add_erase(*scene, o);
        scene->marks = marks;
        // Asked for at every frame, as a browser close to the floor keeps
        // asking: a slow build never lets it lapse in the middle of a case.
        if (fine)
            fine_floor_asked(std::chrono::steady_clock::now());
        frame_render_floor(*scene);
    }

public:
    // The floor's texture, as the window and /floor show it.
    std::vector<uint8_t> floor_pixels()
    {
        std::vector<uint8_t> texels(size_t(WINDOW_SIZE) * WINDOW_SIZE * 3);
        glBindTexture(GL_TEXTURE_2D, floor_texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }

    // The fine floor as a browser that comes close again after a while
    // finds it: drawn afresh from the floor's base and kept marks.
    std::vector<uint8_t> fine_pixels_afresh()
    {
        fine = false;
        fine_floor_asked(std::chrono::steady_clock::now() - 2 * FINE_FLOOR_PATIENCE);
        frame(still(), {}, {});
        fine = true;
        return fine_pixels();
    }

    // The fine floor as /floor?scale=4 has it: published by a frame once the
    // read-back interval has passed.
    std::vector<uint8_t> fine_pixels()
    {
        std::this_thread::sleep_for(FINE_FLOOR_READBACK_INTERVAL + std::chrono::milliseconds(20));
        frame(still(), {}, {});
        std::vector<uint8_t> texels(floor_image_bytes(FINE_FLOOR_SCALE));
        floor_image_copy(texels.data(), FINE_FLOOR_SCALE);
        return texels;
    }

protected:
    // The floor as the last frame left it, not repainted.
    scene_floor still() const
    {
        scene_floor floor = scene->floor;
        floor.repaint = false;
        return floor;
    }

    using reader = std::vector<uint8_t> (FloorErase::*)();

    // The floor repainted, then the frames' marks but those of `gone`, then `last`.
    std::vector<uint8_t> repainted(const scene_floor& floor, const std::vector<std::vector<owned_marks>>& frames,
                                   std::initializer_list<mark_owner> gone, const std::vector<owned_marks>& last,
                                   reader read)
    {
        frame(floor, {}, {});
        scene_floor kept_floor = floor;
        kept_floor.repaint = false;
        for (const auto& marks : frames)
            frame(kept_floor, {}, without(marks, gone));
        frame(kept_floor, {}, last);
        return (this->*read)();
    }

    // Bob's drawing erased, then Carol's, each time as `read` reads the floor,
    // against the floor repainted and drawn again without them.
    void erases_as_a_repaint_draws(const scene_floor& floor, const bob_case& bob, reader read)
    {
        const auto frames = drawings(bob);
        std::mt19937 random(5);
        const std::vector<owned_marks> after = {mark(random, ALICE, {-40, -80, 80, 0}, 3),
                                                mark(random, CAROL, {-40, -80, 80, 0}, 5)};
        scene_floor kept_floor = floor;
        kept_floor.repaint = false;

        frame(floor, {}, {});
        for (const auto& marks : frames)
            frame(kept_floor, {}, marks);
        const std::vector<uint8_t> before = (this->*read)();
        frame(kept_floor, {BOB}, after);
        const std::vector<uint8_t> erased = (this->*read)();
        EXPECT_GT(pixels_apart(before, erased), 100u) << "the erase changed the floor";
        EXPECT_EQ(pixels_apart(erased, repainted(floor, frames, {BOB}, after, read)), 0u);

        // A second erase on a floor that an erase left: Carol's, with an
        // owner that has no marks at all beside her.
        frame(floor, {}, {});
        for (const auto& marks : frames)
            frame(kept_floor, {}, marks);
        frame(kept_floor, {BOB}, after);
        (this->*read)(); // the floor as it was published: only the erase changes it
        frame(kept_floor, {CAROL, {9, 9}}, {});
        const std::vector<uint8_t> twice = (this->*read)();
        EXPECT_EQ(pixels_apart(twice, repainted(floor, frames, {BOB, CAROL}, without(after, {CAROL}), read)), 0u);
    }

    static size_t pixels_apart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        size_t apart = 0;
        for (size_t i = 0; i < a.size(); i += 3)
            apart += std::memcmp(&a[i], &b[i], 3) != 0;
        return apart;
    }

    static bool opened;
    std::unique_ptr<frame_scene> scene;
    bool fine = false; // the fine floor is asked for
};

bool FloorErase::opened = false;

constexpr area CORNERS[] = {{-250, -250, -215, -215}, {200, 200, 240, 240}};

} // namespace

TEST_F(FloorErase, an_erase_leaves_the_floor_that_a_whole_repaint_gives)
{
    struct floor_case {
        const char* name;
        scene_floor floor;
    };
    const floor_case floors[] = {
        {"black floor", {true, {0, 0, 0}, 0}},
        {"coloured floor", {true, {0.2, 0.45, 0.7}, 0}},
        {"battle floor", {true, {0, 0, 0}, 1}},
    };
    const bob_case bobs[] = {
        {"lines in a tile", line, {TILE, TILE}},
        {"points in a tile", dot, {TILE, TILE}},
        {"polygons in a tile", polygon, {TILE, TILE}},
        {"brush strokes in a tile", brush, {TILE, TILE}},
        {"labels in a tile", label, {TILE, TILE}},
        {"all kinds in two corners", any_kind, {CORNERS[0], CORNERS[1]}},
        {"all kinds across the floor", any_kind, {EVERYWHERE, EVERYWHERE}},
    };
    for (const floor_case& f : floors)
        for (const bob_case& bob : bobs) {
            SCOPED_TRACE(testing::Message() << f.name << ", Bob's " << bob.name);
            erases_as_a_repaint_draws(f.floor, bob, &FloorErase::floor_pixels);
        }
}

// The fine floor, four pixels a unit, where lines and points are four times
// as wide and labels are not: the boxes of the floor hold them too.
TEST_F(FloorErase, the_fine_floor_after_an_erase_is_the_fine_floor_drawn_afresh)
{
    const bob_case bobs[] = {
        {"lines in a tile", line, {TILE, TILE}},
        {"brush strokes in a tile", brush, {TILE, TILE}},
        {"labels in a tile", label, {TILE, TILE}},
        {"all kinds in two corners", any_kind, {CORNERS[0], CORNERS[1]}},
    };
    fine = true;
    for (const bob_case& bob : bobs) {
        SCOPED_TRACE(testing::Message() << "Bob's " << bob.name);
        erases_as_a_repaint_draws({true, {0, 0, 0}, 1}, bob, &FloorErase::fine_pixels);
    }
}

// Past the marks the floor keeps, the oldest are merged into its base: they
// stay through an erase, and the floor is still what a repaint and the
// remaining marks give. The fine floor, which drew the merged marks at its
// own scale, is drawn afresh from the base then, as a browser coming back
// later finds it.
TEST_F(FloorErase, marks_merged_into_the_base_stay_and_the_floor_is_still_exact)
{
    const bob_case bob = {"all kinds in two corners", any_kind, {CORNERS[0], CORNERS[1]}};
    std::vector<std::vector<owned_marks>> frames = drawings(bob);
    // Alice's and Carol's marks first: the oldest over the corners where Bob
    // draws, so that the erase uncovers them, and more than are ever merged,
    // so that none of Bob's goes into the base (100 kept, 10 merged a frame).
    std::mt19937 random(7);
    std::vector<owned_marks> first;
    for (int k = 0; k < 60; k++)
        first.push_back(mark(random, k % 2 ? ALICE : CAROL, CORNERS[k % 2], k));
    for (const auto& marks : frames)
        for (const owned_marks& m : without(marks, {BOB}))
            first.push_back(m);
    frames.insert(frames.begin(), first);
    floor_keeping_keep_at_most(100);
    const scene_floor floor = {true, {0.2, 0.45, 0.7}, 0};
    scene_floor kept_floor = floor;
    kept_floor.repaint = false;
    fine = true;

    frame(floor, {}, {});
    for (const auto& marks : frames)
        frame(kept_floor, {}, marks);
    ASSERT_TRUE(floor_keeping_base_holds_marks());
    // Every frame past the limit merges more: the pictures compared below
    // are drawn from the same base.
    floor_keeping_keep_at_most(KEPT_MARKS_MAX);
    const std::vector<uint8_t> before = floor_pixels();
    frame(kept_floor, {BOB}, {});
    const std::vector<uint8_t> erased = floor_pixels();
    const std::vector<uint8_t> fine_erased = fine_pixels();
    const std::vector<uint8_t> fine_afresh = fine_pixels_afresh();
    EXPECT_GT(pixels_apart(before, erased), 100u) << "the erase changed the floor";
    EXPECT_EQ(pixels_apart(fine_erased, fine_afresh), 0u);
    EXPECT_EQ(pixels_apart(erased, repainted(floor, frames, {BOB}, {}, &FloorErase::floor_pixels)), 0u);
}
