/*
 * Checks per-exercise cut-offs. An exercise never set reads 20. 25 and 0 are stored, 101 and -1
 * are refused, and a new store built on the same set-up reads back what was set from cutoff.ini in
 * the ini folder.
 */
#include "files/cutoff_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tavrix {
namespace {

TEST(CutoffStore, EachTestKeepsItsOwnCutOffBesideTheLists) {
    QTemporaryDir dir;
    SetupState setup(dir.path());
    CutoffStore store(setup);
    EXPECT_EQ(store.CutoffFor("Squat"), 20);  // never set: the default

    ASSERT_TRUE(store.SetCutoff("Squat", 25));
    ASSERT_TRUE(store.SetCutoff("Bench/press", 0));  // none, for a name with a slash
    // A refused value leaves the stored 25 as it was, as the reopened store shows below.
    EXPECT_FALSE(store.SetCutoff("Squat", 101));
    EXPECT_FALSE(store.SetCutoff("Squat", -1));
    EXPECT_TRUE(QFile::exists(setup.IniDir() + "/cutoff.ini"));

    const CutoffStore reopened(setup);
    EXPECT_EQ(reopened.CutoffFor("Squat"), 25);
    EXPECT_EQ(reopened.CutoffFor("Bench/press"), 0);
    // Bench is only the start of Bench/press, so it still reads the default.
    EXPECT_EQ(reopened.CutoffFor("Bench"), 20);
}

}  // namespace
}  // namespace tavrix
