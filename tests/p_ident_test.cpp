// Actor identifiers: creation order, stored identities, release, and the
// fatal errors of broken bookkeeping.

#include <gtest/gtest.h>

#include "p_ident.h"
#include "test_support.h"

namespace {

// Exercises the counter that numbers actors and the table that leads from a number back to its
// actor. The fixture calls P_IdentInit before each test, and only the addresses of a, b and c
// matter, as lookups compare pointers.
struct IdentTest : ::testing::Test {
  void SetUp() override { P_IdentInit(); }
};

int a, b, c;

TEST_F(IdentTest, HandedOutInCreationOrder)
{
  uint32_t ia = 99, ib = 99;
  P_IdentGetID(&a, &ia);
  P_IdentGetID(&b, &ib);
  EXPECT_EQ(ia, 1u);
  EXPECT_EQ(ib, 2u);
  EXPECT_EQ(P_IdentLookup(1), &a);
  EXPECT_EQ(P_IdentLookup(2), &b);
  EXPECT_EQ(P_IdentLookup(3), nullptr);

  // Release takes an address because it also sets the caller's copy to 0.
  P_IdentReleaseID(&ia);
  EXPECT_EQ(ia, 0u);
  EXPECT_EQ(P_IdentLookup(1), nullptr);
  uint32_t ic;
  P_IdentGetID(&c, &ic);
  EXPECT_EQ(ic, 3u);  // the counter never goes back

  P_IdentReset();
  EXPECT_EQ(P_IdentGetMaxID(), 0u);
  EXPECT_EQ(P_IdentLookup(2), nullptr);
  P_IdentGetID(&c, &ic);
  EXPECT_EQ(ic, 1u);
}

TEST_F(IdentTest, StoredIdentitiesRaiseTheCounter)
{
  P_IdentAssignID(&a, 7);
  P_IdentAssignID(&b, 3);
  EXPECT_EQ(P_IdentGetMaxID(), 7u);
  uint32_t ic;
  P_IdentGetID(&c, &ic);
  EXPECT_EQ(ic, 8u);

  P_IdentReset();
  // As a signed 32-bit number this is negative, so a signed comparison would let 5 replace it as
  // the maximum.
  P_IdentAssignID(&a, 0x90000000u);  // compared unsigned
  P_IdentAssignID(&b, 5);
  EXPECT_EQ(P_IdentGetMaxID(), 0x90000000u);
  P_IdentSetMaxID(20);
  P_IdentGetID(&c, &ic);
  EXPECT_EQ(ic, 21u);
}

TEST_F(IdentTest, BrokenBookkeepingIsFatal)
{
  // gtest matches the message against standard error, hence StdoutToStderr; the statement runs in
  // a child process, so its assignments never reach the parent.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        P_IdentAssignID(&a, 0);
      },
      ::testing::ExitedWithCode(255), "P_IdentAssignID: ID is 0");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        P_IdentAssignID(&a, 4);
        P_IdentAssignID(&b, 4);
      },
      ::testing::ExitedWithCode(255), "P_IdentAssignID: ID 4 already assigned");
  // Assigning 9 raises the counter to 9; setting it back to 8 makes 9 the next number, which a
  // still holds.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        P_IdentAssignID(&a, 9);
        P_IdentSetMaxID(8);
        uint32_t id;
        P_IdentGetID(&b, &id);
      },
      ::testing::ExitedWithCode(255), "P_IdentGetID: ID 9 already assigned");
  // One more than 4294967295 wraps to 0, which is no valid identifier.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        P_IdentSetMaxID(4294967295u);
        uint32_t id;
        P_IdentGetID(&b, &id);
      },
      ::testing::ExitedWithCode(255), "P_IdentGetID: ID number rolled over");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        uint32_t id = 0;
        P_IdentReleaseID(&id);
      },
      ::testing::ExitedWithCode(255), "P_IdentReleaseID: ID 0 not assigned");
}

}  // namespace
