/*
 * Checks the probe on texts held in memory and on files. One table covers the shapes a model
 * description block can take, a loop then runs through the eight system names and their codes, and
 * the last test goes through the file system. Throughout, a probe that finds no system has to
 * return false and set the code to -1.
 */
#include "model/file/model_units_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/testing/temp_folder.h"

// The system a file's model description block names, as a table of the
// probe's cases: the keyword without regard to case, the name exactly, the
// block ending at its first empty line.
TEST(ModelUnitsProbe, NamesTheSystemOfTheModelDescriptionBlock) {
    struct Case {
        const char* name;
        const char* text;
        bool found;
        int code;
    };
    // An unknown name does not end the search: Furlongs is passed over and the next line gives 3.
    // Nor does a block without units, as a second block is still read.
    const Case cases[] = {
        {"psf", "model description:\r\ntitle: \"a\"\r\nGKTunits: Imperial psf\r\nstages: 3\r\n\r\n", true, 6},
        {"kPa among other lines, LF ends", "model description:\nmaxiter: 500\nGKTunits: Metric kPa\n", true, 8},
        {"psi and ksi are named", "model description:\nGKTunits: Imperial psi\n", true, 7},
        {"the keyword in lower case", "model description:\ngktunits: Imperial ksi\n", true, 5},
        {"the block's keyword in capitals with blanks", "  MODEL DESCRIPTION :  \nGKTunits:   Metric MPa  \n", true, 2},
        {"a name in lower case is no name", "model description:\nGKTunits: metric kpa\n", false, -1},
        {"an unknown name, then a known one", "model description:\nGKTunits: Furlongs\nGKTunits: Imperial tons\n",
         true, 3},
        {"an empty line hides the unit line", "model description:\ntitle: \"a\"\n\nGKTunits: Imperial psf\n", false, -1},
        {"a second block after one without units",
         "model description:\ntitle: x\n\nmodel description:\nGKTunits: Imperial ksf\n", true, 4},
        {"no block", "material types:\nGKTunits: Imperial psf\n", false, -1},
        {"the block after an empty first line", "\r\nmodel description:\r\nGKTunits: Imperial psf\r\n", false, -1},
        {"no unit line", "model description:\ntitle: \"a\"\nstages: 1\n\nmaterial types:\n", false, -1},
        {"an empty name", "model description:\nGKTunits:\n", false, -1},
        {"an empty file", "", false, -1},
        {"random bytes", "\x01\xff\x80 :: \x7f\nmodel\x00description:\n", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModelUnitsProbe probe;
        // 99 is neither a code nor the -1 for no system, so a code left untouched fails the check.
        int code = 99;
        EXPECT_EQ(probe.GetUnitSystemOfText(c.text, code), c.found);
        EXPECT_EQ(code, c.code);
    }
    const char* const names[] = {"Metric Tonnes", "Metric MPa",   "Imperial tons", "Imperial ksf",
                                 "Imperial ksi",  "Imperial psf", "Imperial psi",  "Metric kPa"};
    // The codes count from 1 in the order of names, so k = 5, Imperial psf, has to give 6.
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(names[k]);
        CModelUnitsProbe probe;
        int code = 0;
        EXPECT_TRUE(probe.GetUnitSystemOfText(std::string("model description:\r\nGKTunits: ") + names[k] + "\r\n", code));
        EXPECT_EQ(code, k + 1);
    }
}

TEST(ModelUnitsProbe, ReadsAFileAndAnswersNoSystemForOneItCannotOpen) {
    TempFolder folder;
    {
        // Binary mode keeps the CR LF pairs as written, and the inner block closes the file before
        // the probe opens it.
        std::ofstream out(folder / "model.fea", std::ios::binary);
        out << "model description:\r\nGKTunits: Imperial psf\r\n\r\n";
    }
    CModelUnitsProbe probe;
    int code = 0;
    EXPECT_TRUE(probe.GetUnitSystem(folder / "model.fea", code));
    EXPECT_EQ(code, 6);
    // code still holds 6 here, so the -1 shows that a failed opening resets it.
    EXPECT_FALSE(probe.GetUnitSystem(folder / "missing.fea", code));
    EXPECT_EQ(code, -1);
    // A folder exists but is no file to read, which counts as no system too.
    EXPECT_FALSE(probe.GetUnitSystem(folder.path(), code));
    EXPECT_EQ(code, -1);
}
