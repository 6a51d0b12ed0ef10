// Keeps the page working with the network cut: every file of the page is stored when it is
// first opened, and served from the store before the network is tried. It also answers the
// downloads of large drawings with a stream that the export's worker feeds as it writes.
// page_files.js, written by the build, names every file and the build's version.
importScripts('page_files.js', 'shared/drawing_stream.js');
const kCache = `reliefdxf-${self.kVersion}`;
const { kStreamPath, streamRequest } = self.drawingStream;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(self.kPageFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== kCache).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = streamRequest(event.request.url);
  if (request) {
    event.respondWith(answerStream(request, event.request));
    return;
  }
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((stored) => stored || fetch(event.request)));
});

// Drawings on their way to the disk --------------------------------------------------------------

/// Each drawing being streamed, by its id: its stream, and what its writer waits for.
const drawings = new Map();
// A drawing whose writer has not come back for this long since it was last answered is given
// up: its page was closed or its worker ended without a word.
const kSilenceLimit = 60_000;

function drawingFor(id) {
  if (drawings.has(id)) return drawings.get(id);
  const drawing = { controller: null, wanted: null, cancelled: false, timer: 0 };
  // One block waits in the stream at most: the writer is answered once the reader has taken
  // it, so the drawing never gathers in memory however slowly the disk takes it.
  drawing.stream = new ReadableStream({
    start(controller) { drawing.controller = controller; },
    pull() { drawing.wanted?.(); },
    cancel() {
      drawing.cancelled = true;
      drawing.wanted?.();
      forget(id);
    },
  }, { highWaterMark: 1 });
  drawings.set(id, drawing);
  waitForWriter(id, drawing);
  return drawing;
}

function waitForWriter(id, drawing) {
  clearTimeout(drawing.timer);
  drawing.timer = setTimeout(() => end(id, 'abort'), kSilenceLimit);
}

function forget(id) {
  clearTimeout(drawings.get(id)?.timer);
  drawings.delete(id);
}

/// Closes the drawing's stream (complete) or fails it (abandoned: the browser then drops what
/// it had written of it).
function end(id, how) {
  const drawing = drawings.get(id);
  if (!drawing) return;
  forget(id);
  drawing.cancelled = how !== 'end';
  try {
    if (how === 'end') drawing.controller.close();
    else drawing.controller.error(new Error('the export was stopped'));
  } catch {
    // Already closed by its reader.
  }
  drawing.wanted?.();
}

async function answerStream({ id, action, name }, request) {
  if (action === 'file') {
    const drawing = drawingFor(id);
    const headers = {
      'Content-Type': 'application/octet-stream',
      'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(name)}`,
      'Cache-Control': 'no-store',
    };
    const bytes = new URL(request.url).searchParams.get('bytes');
    if (bytes) headers['Content-Length'] = bytes;
    return new Response(drawing.stream, { headers });
  }
  if (action === 'part') {
    const drawing = drawingFor(id);
    if (drawing.cancelled) return answer(410);
    clearTimeout(drawing.timer);
    drawing.controller.enqueue(new Uint8Array(await request.arrayBuffer()));
    while (drawing.controller.desiredSize <= 0 && !drawing.cancelled && drawings.has(id))
      await new Promise((resolve) => { drawing.wanted = resolve; });
    drawing.wanted = null;
    if (drawings.has(id)) waitForWriter(id, drawing);
    return answer(drawing.cancelled ? 410 : 200);
  }
  end(id, action);
  return answer(200);
}

/// What the writer is answered: 410 when the drawing's reader has gone. The mark tells it the
/// page's service worker answered, not a server.
function answer(status) {
  return new Response('', { status, headers: { 'X-Drawing-Stream': '1' } });
}

// The page says so when its user cancels an export whose worker it ended.
self.addEventListener('message', ({ data }) => {
  if (data?.abortDrawing) end(data.abortDrawing, 'abort');
});
