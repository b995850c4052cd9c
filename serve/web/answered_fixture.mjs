// The requests of a page's recording as its tests answer them: each waits until the test
// resolves or rejects it, every state the page is shown in is noted, every press has a key of
// its own.
export function answered() {
  const sent = [];
  const shown = [];
  let keys = 0;
  return {
    sent,
    shown,
    hooks: {
      send: match => new Promise((resolve, reject) => sent.push({ match, resolve, reject })),
      render: state => shown.push({ ...state }),
      newKey: () => `key-${++keys}`,
    },
  };
}
