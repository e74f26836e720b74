#include <gtest/gtest.h>
#include "engine/block_processor.h"
TEST(Build, Compiles) {
    SUCCEED();
}
