#include "serve/presses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Response answer(int status, std::string body) {
  Response response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

std::string key_of(int n) {
  return "press-key-" + std::string(8 - std::to_string(n).size(), '0') + std::to_string(n);
}

TEST(PressKey, TakesSixteenToSixtyFourLettersDigitsDashesAndUnderscores) {
  EXPECT_TRUE(valid_press_key("0123456789abcdef"));
  EXPECT_TRUE(valid_press_key("3b241101-e2bb-4255-8caf-4136c566a962"));
  EXPECT_TRUE(valid_press_key(std::string(64, '_')));
  EXPECT_FALSE(valid_press_key("0123456789abcde"));
  EXPECT_FALSE(valid_press_key(std::string(65, 'a')));
  EXPECT_FALSE(valid_press_key("0123456789abcde "));
  EXPECT_FALSE(valid_press_key("0123456789abcdé"));
}

// The press sent again while in flight waits for the first's answer, and is told it once made.
TEST(Presses, TheSamePressInFlightWaitsAndIsAnsweredAsTheFirst) {
  Presses presses;
  Press* press = nullptr;
  ASSERT_EQ(look_up_press(presses, key_of(1), "/api/record\nbody", press), PressSeen::fresh);
  ASSERT_EQ(look_up_press(presses, key_of(1), "/api/record\nbody", press), PressSeen::in_flight);
  int told = 0;
  press->waiting.push_back([&](const Response& r) { told += r.status; });
  EXPECT_EQ(look_up_press(presses, key_of(1), "/api/record\nother", press),
            PressSeen::other_request);
  for (const auto& wait : press_done(presses, key_of(1), answer(200, "made")))
    wait(answer(200, "made"));
  EXPECT_EQ(told, 200);
  ASSERT_EQ(look_up_press(presses, key_of(1), "/api/record\nbody", press), PressSeen::answered);
  EXPECT_EQ(press->answer->body, "made");
}

// A change that failed left the log as it was: the same key may try again.
TEST(Presses, AFailureIsForgotten) {
  Presses presses;
  Press* press = nullptr;
  look_up_press(presses, key_of(1), "r", press);
  press_done(presses, key_of(1), answer(503, "busy"));
  EXPECT_EQ(look_up_press(presses, key_of(1), "r", press), PressSeen::fresh);
}

// The oldest answered go first once more than KEPT_PRESSES are kept; one in flight stays.
TEST(Presses, KeepTheLatestAnsweredAndEveryOneInFlight) {
  Presses presses;
  Press* press = nullptr;
  look_up_press(presses, key_of(0), "r", press);  // in flight throughout
  for (int n = 1; n <= static_cast<int>(KEPT_PRESSES) + 1; ++n) {
    look_up_press(presses, key_of(n), "r", press);
    press_done(presses, key_of(n), answer(200, std::to_string(n)));
  }
  EXPECT_EQ(look_up_press(presses, key_of(0), "r", press), PressSeen::in_flight);
  EXPECT_EQ(look_up_press(presses, key_of(2), "r", press), PressSeen::answered);
  EXPECT_EQ(look_up_press(presses, key_of(KEPT_PRESSES + 1), "r", press), PressSeen::answered);
  EXPECT_EQ(look_up_press(presses, key_of(1), "r", press), PressSeen::fresh);
}

}  // namespace
