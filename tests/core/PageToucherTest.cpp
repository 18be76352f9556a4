// The helper that takes a new buffer's page faults must never write over
// what the writer has already put there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/PageToucher.h"

TEST(PageToucherTest, TheWritersBytesSurviveTheHelperAtEverySize) {
    // Sizes around the helper's publishing step (256 KiB) and a few chunks
    // of a megabyte, with odd ends.
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{4095}, size_t{262144}, size_t{262145}, size_t{3 * 1048576 + 123}}) {
        SCOPED_TRACE(size);
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[size + 1]);
        {
            PageToucher toucher(buffer.get(), size);
            for (size_t done = 0; done < size;) {
                const size_t chunk = std::min<size_t>(100000, size - done);
                toucher.WaitFor(done + chunk);
                for (size_t i = done; i < done + chunk; ++i) buffer[i] = static_cast<uint8_t>(i % 251 + 1);
                done += chunk;
            }
        }
        size_t wrong = 0;
        for (size_t i = 0; i < size; ++i) wrong += buffer[i] != static_cast<uint8_t>(i % 251 + 1);
        EXPECT_EQ(wrong, 0u);
    }
}
