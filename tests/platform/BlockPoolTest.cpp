// The block pool: freed blocks are taken again by allocations of their size, contents
// survive a reallocation, zeroed blocks are zero, and big blocks bypass the lists.

#include "platform/system/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// For each size, takes `count` blocks, frees them all and takes as many again. The second round
// must be served without the pool making a block.
TEST(BlockPool, FreedBlocksAreTakenAgainWithoutMalloc) {
    struct Case {
        size_t size;
        int count;
    };
    const Case cases[] = {{1, 50}, {48, 50}, {1000, 20}, {100000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<void*> blocks;
        // All are held at once, so that many separate blocks must exist before the first is freed.
        for (int i = 0; i < c.count; ++i) blocks.push_back(blockpool::Allocate(c.size));
        for (void* b : blocks) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
            EXPECT_GE(blockpool::UsableSize(b), c.size);
            // Writes every byte asked for, so a block that is too small or shared has a chance to
            // show.
            std::memset(b, 0xab, c.size);
        }
        for (void* b : blocks) blockpool::Free(b);
        // Read after the frees, so only the second round can move it.
        const size_t made = blockpool::BlocksMade();
        for (int i = 0; i < c.count; ++i) blocks[i] = blockpool::Allocate(c.size);
        EXPECT_EQ(blockpool::BlocksMade(), made);
        for (void* b : blocks) blockpool::Free(b);
    }
}

TEST(BlockPool, ReallocateKeepsTheContentsAndZeroedIsZero) {
    auto* p = static_cast<unsigned char*>(blockpool::Allocate(24));
    for (int i = 0; i < 24; ++i) p[i] = static_cast<unsigned char>(i);
    // `p` belongs to the pool from here on; only `q` may be used and freed.
    auto* q = static_cast<unsigned char*>(blockpool::Reallocate(p, 5000));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(q[i], i);
    blockpool::Free(q);

    // Leaves a freed block full of 0xff, the same size as the 8 * 32 bytes asked for next, so
    // zeroing cannot rely on fresh memory.
    auto* dirty = static_cast<unsigned char*>(blockpool::Allocate(256));
    std::memset(dirty, 0xff, 256);
    blockpool::Free(dirty);
    auto* z = static_cast<unsigned char*>(blockpool::AllocateZeroed(8, 32));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(z[i], 0);
    blockpool::Free(z);
    // The product does not fit in size_t. The answer must be null, not a block of the wrapped
    // size.
    EXPECT_EQ(blockpool::AllocateZeroed(SIZE_MAX / 2, 4), nullptr);
}

TEST(BlockPool, ReserveFillsTheListsUpFront) {
    blockpool::Reserve(64, 64, 10);
    // Read after Reserve, so the blocks it made are not counted. Requests for 60 bytes must then
    // be met by the ten blocks of 64.
    const size_t made = blockpool::BlocksMade();
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) blocks.push_back(blockpool::Allocate(60));
    EXPECT_EQ(blockpool::BlocksMade(), made);
    for (void* b : blocks) blockpool::Free(b);
}

}  // namespace
}  // namespace platform
