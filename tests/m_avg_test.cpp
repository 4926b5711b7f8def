// Running averages.

#include <gtest/gtest.h>

#include "m_avg.h"

TEST(Average, TruncatesAndKeepsGoingPastThirtyTwoBits)
{
  avg_t avg;
  M_AverageInit(&avg);
  M_AverageUpdate(&avg, 10);
  M_AverageUpdate(&avg, 20);
  EXPECT_EQ(20, M_AverageUpdate(&avg, 30));

  M_AverageInit(&avg);
  M_AverageUpdate(&avg, 10);
  EXPECT_EQ(10, M_AverageUpdate(&avg, 11));
  EXPECT_EQ(2u, avg.count);

  // A server feeds a snapshot size every tic: count * value passes 2^32
  // within the hour and must not wrap the average.
  M_AverageInit(&avg);
  for (int i = 0; i < 200000; i++)
    M_AverageUpdate(&avg, 60000);
  EXPECT_EQ(60000, avg.value);
}
