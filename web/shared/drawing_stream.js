// The addresses through which a large drawing streams from the export's worker, through the
// page's service worker, to a download or a file the user picked. A classic script, so that
// the service worker can import it too: it sets self.drawingStream.
(() => {
  const kStreamPath = 'drawing-stream/';
  /// Bytes the worker sends at a time, and how far it may run ahead of the reader: the window
  /// bounds the memory a drawing takes on its way, and each wait for the reader covers many
  /// blocks.
  const kBlockBytes = 1024 * 1024;
  const kWindowBytes = 16 * 1024 * 1024;

  /// Where the page's folder is, from any of its scripts' addresses.
  const pageFolder = (from) => new URL('../', from).href;

  /// The address of the drawing `id`'s `action`: "file" (its bytes, to download) or "wait"
  /// (until the reader has caught up).
  function streamUrl(base, id, action, name = '') {
    return `${base}${kStreamPath}${id}/${action}${name ? `/${encodeURIComponent(name)}` : ''}`;
  }

  /// The id, action and name of a stream address, or null for any other.
  function streamRequest(url) {
    const path = new URL(url).pathname;
    const at = path.indexOf(`/${kStreamPath}`);
    if (at < 0) return null;
    const [id, action, name] = path.slice(at + kStreamPath.length + 1).split('/');
    if (!id || !['file', 'wait'].includes(action)) return null;
    return { id, action, name: name ? decodeURIComponent(name) : '' };
  }

  /// The folder of the browser's private storage that holds drawings written to a scratch file.
  const kScratchFolder = 'drawings-in-progress';

  self.drawingStream = { kBlockBytes, kWindowBytes, kScratchFolder, pageFolder, streamUrl, streamRequest };
})();
