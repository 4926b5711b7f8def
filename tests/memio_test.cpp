// Memory streams: whole-item reads, growth by doubling, seeks and mode errors.

#include <gtest/gtest.h>

#include <cstring>

#include "memio.h"

TEST(MemStream, ReadsWholeItemsOnly)
{
  // Fourteen bytes are three whole items of four and two spare bytes. The spare two stay unread,
  // so the position stops at 12.
  unsigned char bytes[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  MEMFILE *f = mem_fopen_read(bytes, sizeof(bytes));
  unsigned char got[16] = {};
  EXPECT_EQ(1, mem_fread(got, 4, 1, f));
  EXPECT_EQ(2, mem_fread(got, 4, 3, f));  // 10 bytes left: 2 items
  EXPECT_EQ(12, mem_ftell(f));
  // The second read fills the buffer from its start again, so a 5 here proves that it began at
  // offset 4.
  EXPECT_EQ(5, got[0]);
  EXPECT_EQ(0, mem_fread(got, 0, 5, f));
  EXPECT_EQ(-1, mem_fwrite(got, 1, 1, f));
  mem_fclose(f);
}

TEST(MemStream, WritesGrowByDoubling)
{
  MEMFILE *f = mem_fopen_write();
  EXPECT_EQ(1024u, f->alloced);
  unsigned char data[1500];
  for (int i = 0; i < 1500; i++)
    data[i] = (unsigned char)i;
  // A single doubling is enough, since 1500 lies between 1024 and 2048.
  EXPECT_EQ(1500, mem_fwrite(data, 1, 1500, f));
  EXPECT_EQ(2048u, f->alloced);
  EXPECT_EQ(0, mem_fseek(f, 10, MEM_SEEK_SET));
  EXPECT_EQ(2, mem_fwrite("ab", 1, 2, f));  // overwrites inside, length unchanged
  void *buf;
  size_t len;
  // The position is now 12, yet the length must still be 1500: it marks the end of the data, not
  // the place of the last write.
  mem_get_buf(f, &buf, &len);
  EXPECT_EQ(1500u, len);
  EXPECT_EQ(0, memcmp((unsigned char *)buf + 10, "ab", 2));
  EXPECT_EQ(data[1499], ((unsigned char *)buf)[1499]);

  testing::internal::CaptureStdout();
  EXPECT_EQ(-1, mem_fread(data, 1, 1, f));
  EXPECT_EQ("not a read stream\n", testing::internal::GetCapturedStdout());
  mem_fclose(f);
}

TEST(MemStream, SeeksStayInsideTheData)
{
  unsigned char bytes[10] = {};
  MEMFILE *f = mem_fopen_read(bytes, sizeof(bytes));
  EXPECT_EQ(0, mem_fseek(f, 9, MEM_SEEK_SET));
  testing::internal::CaptureStdout();
  EXPECT_EQ(-1, mem_fseek(f, 10, MEM_SEEK_SET));  // the very end is refused
  EXPECT_EQ(-1, mem_fseek(f, -10, MEM_SEEK_CUR));  // before the start too
  fflush(stdout);
  EXPECT_EQ("Error seeking to 10\nError seeking to -1\n", testing::internal::GetCapturedStdout());
  // Both refusals must leave the position at 9. The message gives the absolute target, so -10 from
  // 9 was reported as -1.
  EXPECT_EQ(9, mem_ftell(f));
  EXPECT_EQ(0, mem_fseek(f, -1, MEM_SEEK_END));
  EXPECT_EQ(0, mem_fseek(f, -4, MEM_SEEK_CUR));
  EXPECT_EQ(5, mem_ftell(f));
  // The value 7 is none of the seek modes used above, and it must be refused even with offset 0.
  EXPECT_EQ(-1, mem_fseek(f, 0, (mem_rel_t)7));
  mem_fclose(f);
}
