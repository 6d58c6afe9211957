/*
 * Checks a keyed store of secrets in two setups: one asked for memory outright, and one built by
 * default in an environment where no session bus can be reached. In each, values must read back
 * within the run, persistent() must be false and an unknown key must give an empty string. The
 * default store must also announce the loss of persistence on standard output, so those tests
 * capture the output around its calls.
 */
#include "engine/platform/CredentialStore.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

TEST(CredentialStore, MemoryEntriesReadBackAndEmptyValuesRemoveThem) {
    CredentialStore store(CredentialStore::Backend::MEMORY);
    EXPECT_EQ(store.get("access_token"), "");
    store.set("access_token", "a1");
    store.set("refresh_token", "r1");
    EXPECT_EQ(store.get("access_token"), "a1");
    // Setting an empty value and calling remove() are two ways to the same end: both keys then
    // read as never set.
    store.set("access_token", "");
    store.remove("refresh_token");
    EXPECT_EQ(store.get("access_token"), "");
    EXPECT_EQ(store.get("refresh_token"), "");
    EXPECT_FALSE(store.persistent());
}

TEST(CredentialStore, WithoutASessionBusSecretsStayInMemoryAndTheFirstWriteSaysSo) {
    TempDir home;
    ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "");
    // The runtime directory is a fresh temporary one, so no bus socket can be found there either
    // once the address is empty.
    ScopedEnv no_runtime("XDG_RUNTIME_DIR", home.path().string());
    ScopedEnv no_display("DISPLAY", "");

    testing::internal::CaptureStdout();
    CredentialStore store;
    EXPECT_EQ(store.get("guest_token"), "");
    const std::string after_reading = testing::internal::GetCapturedStdout();
    // A second capture separates the writes from the construction and read before them. Two writes
    // follow, and the exact match below allows the notice just once.
    testing::internal::CaptureStdout();
    store.set("guest_token", "g-secret");
    store.set("access_token", "a-secret");
    const std::string read_back = store.get("guest_token");
    const std::string after_writing = testing::internal::GetCapturedStdout();

    EXPECT_EQ(read_back, "g-secret");
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(after_reading, "") << "nothing is lost yet";
    EXPECT_EQ(after_writing,
              "No credential store is available: sign-in will not persist after this run\n");
}

TEST(CredentialStore, ABusThatDoesNotAnswerFallsBackInsteadOfHanging) {
    TempDir dir;
    // The socket path lies in a new directory and nothing listens there, so connecting fails
    // although an address is set.
    ScopedEnv dead_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir.path() / "no-bus").string());

    testing::internal::CaptureStdout();
    CredentialStore store;
    store.set("access_token", "a-secret");
    const std::string read_back = store.get("access_token");
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(read_back, "a-secret");
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(out.find("a-secret"), std::string::npos);
    EXPECT_NE(out.find("sign-in will not persist"), std::string::npos);
}
