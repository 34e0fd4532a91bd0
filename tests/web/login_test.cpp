// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/login.h"
#include "core/web_settings.h"

namespace corvan::web {
namespace {

// Checks the parts that decide who gets in: password hashes, the lock after failed logins, open
// sessions, and the rule for which address may be listened on. Times are passed in as plain
// seconds, so expiry and locks are tested without waiting. The hash string carries its scheme,
// iteration count, salt and digest, so checking a password needs nothing besides that string.
TEST(WebLogin, PasswordHashIsSaltedAndChecked) {
  const auto a = hashPassword("correct horse", 1000);
  const auto b = hashPassword("correct horse", 1000);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);  // a new salt each time
  EXPECT_EQ(a->rfind("pbkdf2-sha256$1000$", 0), 0u);
  // A line break at the end is accepted, as when the hash is read from a text file.
  EXPECT_TRUE(verifyPassword("correct horse", *a + "\n"));
  EXPECT_FALSE(verifyPassword("correct horsf", *a));
  EXPECT_FALSE(verifyPassword("", *a));
  for (const char* bad : {"", "pbkdf2-sha256$1000$zz$00", "md5$1$00$00", "pbkdf2-sha256$0$00$00",
                          "pbkdf2-sha256$1000$0011$", "pbkdf2-sha256$99999999999$00$00"})
    EXPECT_FALSE(verifyPassword("x", bad)) << bad;
  // The published PBKDF2-HMAC-SHA256 vector (password, salt, 1 iteration).
  EXPECT_TRUE(verifyPassword(
      "password", "pbkdf2-sha256$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
}

TEST(WebLogin, FailedLoginsLockEveryoneOutForLongerEachTime) {
  LoginThrottle t;
  for (int i = 0; i < LoginThrottle::kFreeFailures - 1; ++i) t.failed(100);
  EXPECT_TRUE(t.allowed(100));
  // This is failure number kFreeFailures and starts a lock of 60 seconds. The lock ends at 160
  // itself, so 159 is refused and 160 allowed.
  t.failed(100);
  EXPECT_FALSE(t.allowed(159));
  EXPECT_TRUE(t.allowed(160));
  t.failed(160);
  // The next failure doubles the lock to 120 seconds; further ones lengthen it up to an hour.
  EXPECT_EQ(t.lockedUntil(), 160 + 120);
  for (int i = 0; i < 20; ++i) t.failed(1000);
  EXPECT_EQ(t.lockedUntil(), 1000 + 3600);
  t.succeeded();
  EXPECT_TRUE(t.allowed(1000));
}

TEST(WebLogin, SessionsExpireAndAreBounded) {
  Sessions s;
  const std::string first = s.open(0);
  ASSERT_EQ(first.size(), 64u);
  const Session* one = s.find(first, 10);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->csrf.size(), 64u);
  EXPECT_NE(one->csrf, first);
  // A session is over once its age equals the lifetime, and the lookup at 10 has not prolonged it.
  EXPECT_FALSE(s.find(first, Sessions::kLifetime));
  EXPECT_FALSE(s.find("", 0));
  std::string last;
  // Opens one session more than the limit; the newest must still be found.
  for (std::size_t i = 0; i <= Sessions::kMostOpen; ++i) last = s.open(static_cast<std::int64_t>(i));
  EXPECT_TRUE(s.find(last, 100));
  s.close(last);
  EXPECT_FALSE(s.find(last, 100));
}

TEST(WebSettingsRule, AwayFromLoopbackOnlyWithTlsAndALogin) {
  WebSettings s;
  EXPECT_EQ(checkListen(s, false), ListenVerdict::Ok);
  for (const char* a : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) {
    s.listen = a;
    EXPECT_EQ(checkListen(s, false), ListenVerdict::Ok) << a;
  }
  // On a loopback address a login is needed only when the settings ask for one.
  EXPECT_FALSE(loginRequired(s));
  s.login = true;  // asked for on loopback: then a password is needed there too
  EXPECT_TRUE(loginRequired(s));
  EXPECT_EQ(checkListen(s, false), ListenVerdict::NeedsPassword);
  EXPECT_EQ(checkListen(s, true), ListenVerdict::Ok);
  s.login = false;
  s.listen = "0.0.0.0";
  EXPECT_TRUE(loginRequired(s));
  EXPECT_EQ(checkListen(s, true), ListenVerdict::NeedsTls);
  s.certificateFile = "cert.pem";
  // A certificate without its key does not count as TLS.
  EXPECT_EQ(checkListen(s, true), ListenVerdict::NeedsTls);
  s.keyFile = "key.pem";
  EXPECT_EQ(checkListen(s, false), ListenVerdict::NeedsPassword);
  EXPECT_EQ(checkListen(s, true), ListenVerdict::Ok);
  EXPECT_NE(listenRefusal(ListenVerdict::NeedsPassword, s).find("--set-password"), std::string::npos);
}

}  // namespace
}  // namespace corvan::web
