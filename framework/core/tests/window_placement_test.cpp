/*
 * Checks that a window's position survives a trip through the registry. GKT_WindowPlacement reads
 * the placement from a target window, writes it as six values under a key path, and later reads
 * them back, pulls a left or top edge that is too far out onto the screen, and applies the result.
 * Each test works on a registry store in a temporary folder of its own and on a FakeWindow that
 * stands for the real one. The window and the key path both have to be set before save or restore
 * can do anything.
 */
#include "framework/core/window_placement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "framework/core/registry.h"

namespace fs = std::filesystem;
using plat::Rect;
using plat::WindowPlacement;

namespace {

// Holds its placement in memory and counts the calls that set it, so a test can tell a window left
// alone from one given the same placement again.
class FakeWindow : public plat::WindowPlacementTarget {
public:
    WindowPlacement placement() const override { return current; }
    void set_placement(const WindowPlacement& p) override {
        current = p;
        ++applied;
    }
    // Together with the icon size this fixes the limits for the edges: 1920 - 32 = 1888 for the
    // left and 1080 - 32 = 1048 for the top.
    plat::Size primary_screen_size() const override { return {1920, 1080}; }
    plat::Size icon_size() const override { return {32, 32}; }

    WindowPlacement current{0, plat::SW_SHOWNORMAL, Rect{100, 50, 900, 650}};
    int applied = 0;
};

class WindowPlacementTest : public ::testing::Test {
protected:
    static constexpr const char* kPath = "Software\\Orvexa\\Quarvel 6.0\\Model\\MainFrame Position";

    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "placement-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs writable text, and pattern then
        // holds the name of the real folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        store_ = plat::RegistryStore(base_);
        placement_ = std::make_unique<GKT_WindowPlacement>(store_);
        placement_->set_window(&window_);
        placement_->set_key_path(kPath);
    }
    void TearDown() override { fs::remove_all(base_); }

    // Writes only the values it is given; values already under the key stay, so a case that must
    // be complete has to pass all six.
    void store_values(const std::vector<std::pair<const char*, long>>& values) {
        GKT_Registry reg(store_);
        ASSERT_TRUE(reg.open_key(kPath, true, plat::KEY_ALL_ACCESS));
        for (const auto& [name, value] : values) ASSERT_TRUE(reg.write_long(name, value));
    }

    fs::path base_;
    plat::RegistryStore store_{fs::path()};
    FakeWindow window_;
    std::unique_ptr<GKT_WindowPlacement> placement_;
};

}  // namespace

TEST_F(WindowPlacementTest, SavesSixValuesInOrderAndRestoresThem) {
    // None of the six stored numbers is 0, so the default of 0 in read_long below cannot pass for
    // a stored value.
    window_.current = {plat::WPF_RESTORETOMAXIMIZED, plat::SW_SHOWMAXIMIZED, Rect{-1, -1, 1200, 800}};
    placement_->save();

    std::vector<plat::RegistryValue> values;
    ASSERT_TRUE(store_.list_values(plat::HKEY_CURRENT_USER, kPath, values));
    const std::vector<std::pair<std::string, long>> expected = {
        {"flags", 2}, {"showCmd", 3}, {"x1", -1}, {"y1", -1}, {"x2", 1200}, {"y2", 800}};
    ASSERT_EQ(values.size(), expected.size());
    GKT_Registry reg(store_);
    ASSERT_TRUE(reg.open_key(kPath, false, plat::KEY_READ));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(values[i].name, expected[i].first);
        EXPECT_EQ(values[i].type, plat::REG_BINARY);
        EXPECT_EQ(values[i].data.size(), 4u);
        EXPECT_EQ(reg.read_long(expected[i].first, 0), expected[i].second) << expected[i].first;
    }

    // Edges of -1 are a real position one pixel off the screen, not a missing value.
    FakeWindow other;
    placement_->set_window(&other);
    EXPECT_TRUE(placement_->restore());
    EXPECT_EQ(other.current, window_.current);
}

TEST_F(WindowPlacementTest, NothingIsSavedWithoutAWindowOrWhileMinimized) {
    GKT_WindowPlacement unset(store_);
    // The path is set and the window is not, so the missing window alone must stop the save,
    // before it even creates the key.
    unset.set_key_path(kPath);
    unset.save();
    EXPECT_FALSE(store_.key_exists(plat::HKEY_CURRENT_USER, kPath));
    EXPECT_FALSE(unset.restore());

    placement_->save();
    const WindowPlacement before = window_.current;
    window_.current = {0, plat::SW_SHOWMINIMIZED, Rect{5, 5, 10, 10}};
    placement_->save();
    // Cleared so that the old placement can only come back through restore. The minimized save in
    // between must not have overwritten it.
    window_.current = {};
    ASSERT_TRUE(placement_->restore());
    EXPECT_EQ(window_.current, before);
}

TEST_F(WindowPlacementTest, MissingPlacementChangesNothing) {
    const WindowPlacement before = window_.current;
    EXPECT_FALSE(placement_->restore());

    // y2 is missing. Five values out of six count as no placement: nothing is applied, not even
    // the edges that were found.
    store_values({{"flags", 0}, {"showCmd", 1}, {"x1", 10}, {"y1", 10}, {"x2", 500}});
    EXPECT_FALSE(placement_->restore());
    EXPECT_EQ(window_.applied, 0);
    EXPECT_EQ(window_.current, before);
}

TEST_F(WindowPlacementTest, LeftAndTopEdgesOffTheScreenComeBackWithinAnIcon) {
    struct Case {
        const char* what;
        Rect saved;
        Rect restored;
    };
    // Screen 1920 x 1080, icon 32 x 32.
    const Case cases[] = {
        {"on screen", {100, 50, 900, 650}, {100, 50, 900, 650}},
        {"left just inside", {1887, 50, 2400, 650}, {1887, 50, 2400, 650}},
        {"left at the limit", {1888, 50, 2400, 650}, {1888, 50, 2400, 650}},
        {"left beyond", {3000, 50, 3800, 650}, {1888, 50, 3800, 650}},
        {"top beyond", {100, 2000, 900, 2600}, {100, 1048, 900, 2600}},
        {"both beyond", {5000, 5000, 5100, 5100}, {1888, 1048, 5100, 5100}},
        {"far left and above stay", {-3000, -500, -2000, 100}, {-3000, -500, -2000, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store_values({{"flags", 1}, {"showCmd", 1}, {"x1", c.saved.left}, {"y1", c.saved.top},
                      {"x2", c.saved.right}, {"y2", c.saved.bottom}});
        window_.current = {};
        ASSERT_TRUE(placement_->restore());
        EXPECT_EQ(window_.current.normal, c.restored);
        EXPECT_EQ(window_.current.flags, 1);
        EXPECT_EQ(window_.current.show_cmd, plat::SW_SHOWNORMAL);
    }
}
