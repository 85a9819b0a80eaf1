/*
 * Checks the status bar texts that a mesh sends to an attached sink: a title, the title with one
 * more dot for each progress step, and a closing text. The sink records what it gets, so the tests
 * count messages as well as compare them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/progress.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/recording_sink.h"

namespace {

using mesh_checks::RecordingSink;

TEST(MeshProgress, DotsStartAgainBeforeTheTextPassesAHundredCharacters) {
    QXMesh mesh;
    RecordingSink sink;
    mesh.SetStatusBar(&sink);
    mesh.ProgressText("Generating Mesh");
    ASSERT_EQ(sink.texts.back(), "Generating Mesh");
    std::size_t longest = 0;
    int restarts = 0;
    for (int i = 0; i < 100; ++i) {
        mesh.ProgressStep(-1, -1);
        longest = std::max(longest, sink.texts.back().size());
        if (sink.texts.back() == "Generating Mesh") ++restarts;
    }
    EXPECT_EQ(longest, 100u);
    // The title has 15 characters, so 85 dots fill the 100; the 86th step shows the bare title
    // again and 14 more dots follow.
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(sink.texts[1], "Generating Mesh.");
    EXPECT_EQ(sink.texts.size(), 101u);
    mesh.ProgressEnd();
    EXPECT_EQ(sink.texts.back(), "For Help, press F1");
    // After the end there is no text to grow.
    mesh.ProgressStep(-1, -1);
    EXPECT_EQ(sink.texts.size(), 102u);
}

TEST(MeshProgress, NothingIsShownWithoutAStatusBar) {
    QXMesh mesh;
    mesh.ProgressText("Generating Mesh");
    mesh.ProgressStep(-1, -1);
    mesh.ProgressEnd();
    EXPECT_EQ(mesh.GetProgressText(), "");
    RecordingSink sink;
    mesh.SetStatusBar(&sink);
    mesh.ProgressText("");
    mesh.ProgressStep(-1, -1);
    // The sink gets one text, from ProgressText; the title sent before it was attached is not
    // delivered late.
    EXPECT_EQ(sink.texts, std::vector<std::string>{""});
}

}  // namespace
