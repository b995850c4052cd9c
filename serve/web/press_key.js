// The key each press of record or undo is sent under (Idempotency-Key), for the app and the
// phone's page alike. crypto.randomUUID is given only to secure pages, which a page opened over
// the local network in plain HTTP (serve --lan) is not; getRandomValues is given to every page.

/// 32 hex digits from the platform's random source, new for every press.
export function pressKey(crypto) {
  return Array.from(crypto.getRandomValues(new Uint8Array(16)), b => b.toString(16).padStart(2, '0')).join('');
}
