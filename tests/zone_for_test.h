// A test's own time zone: set for the test's life, the one before put back after, so that what
// is local (today, a day's start) is the same wherever the tests run.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    const char* before = std::getenv("TZ");
    had_ = before != nullptr;
    if (had_) kept_ = before;
    set(zone);
  }
  ~ZoneForTest() {
    if (had_) {
      set(kept_.c_str());
    } else {
#ifdef _WIN32
      _putenv_s("TZ", "");
#else
      unsetenv("TZ");
#endif
      tzset_now();
    }
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  static void tzset_now() {
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
  }
  static void set(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone);
#else
    setenv("TZ", zone, 1);
#endif
    tzset_now();
  }
  bool had_ = false;
  std::string kept_;
};
