// One press, one record, for the app and the phone's page alike: while a press is on its way
// the page is busy and a second press sends nothing, so that a double click or a double tap
// is one match; a press that could not be sent settles as a refusal does, with why.

/// Sends `match` with `send(match)`, which resolves with the server's {ok, answer}: `state.busy`
/// is set, and shown by `render(state)`, until it has settled. Resolves with {ok, answer}; with
/// {ok: false, answer: {error}} where the request failed on the way; with null, sending
/// nothing, while another press is still on its way.
export async function sendOnce(state, render, send, match) {
  if (state.busy) return null;
  state.busy = true;
  render(state);
  let result;
  try {
    result = await send(match);
  } catch (error) {
    result = { ok: false, answer: { error: String(error) } };
  }
  state.busy = false;
  render(state);
  return result;
}
