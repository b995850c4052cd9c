#include "log/log_status.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "log/file.h"

namespace {

// The reasons are the C library's own words in the C locale, whatever the locale the program
// runs in, and the same table serves the Windows build.
TEST(SystemReason, IsTheCLibrarysWordsInTheCLocale) {
  const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  ASSERT_NE(c_locale, static_cast<locale_t>(0));
  for (const int error :
       {EPERM,  ENOENT, EINTR,   EIO,          ENXIO,  EBADF,  EAGAIN, ENOMEM, EACCES,
        EBUSY,  EEXIST, ENODEV,  ENOTDIR,      EISDIR, EINVAL, ENFILE, EMFILE, EFBIG,
        ENOSPC, EROFS,  EDEADLK, ENAMETOOLONG, ENOLCK, ELOOP,  EDQUOT, ESTALE}) {
    EXPECT_EQ(system_reason(error), strerror_l(error, c_locale)) << "errno " << error;
  }
  freelocale(c_locale);
}

TEST(SystemReason, NoneForNoErrorAndTheNumberForOneUnknown) {
  EXPECT_EQ(system_reason(0), "");
  EXPECT_EQ(system_reason(EPIPE), "error " + std::to_string(EPIPE));
}

TEST(LogStatus, IsDoneOnlyWithoutAFailure) {
  EXPECT_TRUE(LOG_OK.ok());
  EXPECT_FALSE((LogStatus{LogFailure::read, EIO}).ok());
  EXPECT_FALSE((LogStatus{LogFailure::refused, 0}).ok());
}

// The reason is the failing call's own, taken as it failed: whatever sets errno after it does not
// change it.
TEST(LogStatus, KeepsTheReasonOfTheCallThatFailed) {
  FileHandle handle;
  handle.failing_reads_from = 0;
  char byte = 0;
  const LogResult<std::int64_t> read = file_read_at(handle, 0, {&byte, 1});
  errno = ENOSPC;
  EXPECT_EQ(read.status, (LogStatus{LogFailure::read, EIO}));
}

}  // namespace
