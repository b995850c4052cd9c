// The app's sessions and dates: the notice of a match stored without its date.
//
// As in app.js, the logic is in functions of their own (session_test.mjs).

/// The short notice for a record's answer whose date could not be kept beside the log; null
/// when it was kept (or the answer says nothing of it).
export function dateNotice(answer) {
  if (answer.date_kept !== false) return null;
  return answer.date_error + (answer.date_reason ? ' (' + answer.date_reason + ')' : '');
}
