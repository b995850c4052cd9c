// The server's event stream as the app and the overlay follow it: one report after every change
// of the log, and a stream that comes back by itself after the server refused it (503: too many
// streams), went away or was restarted. EventSource retries on its own only after some failures
// and gives up after a refusal, so every error closes it and a new one is opened after a pause
// that doubles up to a ceiling, and starts again from the first once a stream is open.

export const FIRST_RETRY_MS = 500;
export const LONGEST_RETRY_MS = 8000;

/// The pause before the next attempt, after `failures` attempts in a row that failed.
export function retryDelay(failures) {
  return Math.min(LONGEST_RETRY_MS, FIRST_RETRY_MS * 2 ** Math.max(0, failures - 1));
}

/// Follows `url` until close(): `onReport` with each event's document, `onLive` with true while a
/// stream is open and false while waiting to try again. The platform's EventSource and timers are
/// handed in, so that the schedule can be tested without a server.
export function followEvents(url, { onReport, onLive }, platform = globalThis) {
  let source = null;
  let timer = null;
  let failures = 0;

  function open() {
    timer = null;
    // What a stream no longer followed still reports, late, is not heard.
    const opened = new platform.EventSource(url);
    source = opened;
    opened.onopen = () => {
      if (opened !== source) return;
      failures = 0;
      onLive(true);
    };
    opened.onmessage = event => {
      if (opened !== source) return;
      failures = 0;
      onLive(true);
      onReport(JSON.parse(event.data));
    };
    opened.onerror = () => {
      opened.close();
      if (opened !== source) return;
      source = null;
      onLive(false);
      failures += 1;
      timer = platform.setTimeout(open, retryDelay(failures));
    };
  }

  open();
  return {
    close() {
      if (source) source.close();
      if (timer !== null) platform.clearTimeout(timer);
      source = null;
      timer = null;
    },
  };
}
