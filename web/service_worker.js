// Keeps the page working with the network cut: every file of the page is stored when it is
// first opened, and served from the store before the network is tried. It also answers the
// downloads of large drawings with a stream that the export's worker feeds as it writes.
// page_files.js, written by the build, names every file and the build's version.
importScripts('page_files.js', 'shared/drawing_stream.js');
const kCache = `reliefdxf-${self.kVersion}`;
const { streamRequest } = self.drawingStream;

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
// The export's worker posts a drawing's blocks through a message port the page handed over,
// and now and then asks, by a request it waits on, how far the reader has taken them: it is
// answered once the reader is at most a window behind, so the drawing never gathers in memory
// however slowly the disk takes it.

/// Each drawing being streamed, by its id.
const drawings = new Map();
// A drawing whose writer has not been heard for this long is given up: its page was closed or
// its worker ended without a word.
const kSilenceLimit = 60_000;

function drawingFor(id) {
  if (drawings.has(id)) return drawings.get(id);
  const drawing = {
    blocks: [], received: 0, handedOver: 0, ended: false, failed: false, controller: null,
    waiters: [], timer: 0,
  };
  drawing.stream = new ReadableStream({
    start(controller) { drawing.controller = controller; },
    pull() { handOver(drawing); },
    cancel() {
      drawing.failed = true;
      forget(id);
    },
  }, { highWaterMark: 1 });
  drawings.set(id, drawing);
  heard(id, drawing);
  return drawing;
}

/// Gives the reader the next block once it asks for one.
function handOver(drawing) {
  if (drawing.failed) return;
  const block = drawing.blocks.shift();
  if (block) {
    drawing.handedOver += block.byteLength;
    drawing.controller.enqueue(block);
  } else if (drawing.ended) {
    drawing.controller.close();
  } else {
    drawing.wantsBlock = true;
  }
  settleWaiters(drawing);
}

function settleWaiters(drawing) {
  drawing.waiters = drawing.waiters.filter((waiter) => !waiter(drawing));
}

function heard(id, drawing) {
  clearTimeout(drawing.timer);
  drawing.timer = setTimeout(() => fail(id), kSilenceLimit);
}

function forget(id) {
  const drawing = drawings.get(id);
  if (!drawing) return;
  clearTimeout(drawing.timer);
  drawing.port?.close();
  drawings.delete(id);
  settleWaiters(drawing);
}

/// Fails the drawing's stream: the browser then drops what it had written of it.
function fail(id) {
  const drawing = drawings.get(id);
  if (!drawing) return;
  drawing.failed = true;
  try {
    drawing.controller.error(new Error('the export was stopped'));
  } catch {
    // Already closed by its reader.
  }
  forget(id);
}

function receive(id, drawing, data) {
  heard(id, drawing);
  if (data === 'end') {
    drawing.ended = true;
  } else if (data === 'abort') {
    fail(id);
    return;
  } else {
    drawing.blocks.push(new Uint8Array(data));
    drawing.received += data.byteLength;
  }
  if (drawing.wantsBlock) {
    drawing.wantsBlock = false;
    handOver(drawing);
  }
  settleWaiters(drawing);
}

/// Answers the writer once the reader has taken all it sent but `window` bytes, with how much
/// it has taken; 410 once the reader has gone.
function answerWait(id, sent, window) {
  const drawing = drawingFor(id);
  heard(id, drawing);
  return new Promise((resolve) => {
    const ready = () => {
      if (drawing.failed || !drawings.has(id)) {
        resolve(answer(410, ''));
        return true;
      }
      if (drawing.received < sent || drawing.handedOver < sent - window) return false;
      resolve(answer(200, String(drawing.handedOver)));
      return true;
    };
    if (!ready()) drawing.waiters.push(ready);
  });
}

function answerStream({ id, action, name }, request) {
  const drawing = drawingFor(id);
  if (action === 'file') {
    const headers = {
      'Content-Type': 'application/octet-stream',
      'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(name)}`,
      'Cache-Control': 'no-store',
    };
    const bytes = new URL(request.url).searchParams.get('bytes');
    if (bytes) headers['Content-Length'] = bytes;
    return new Response(drawing.stream, { headers });
  }
  const query = new URL(request.url).searchParams;
  return answerWait(id, Number(query.get('sent')), Number(query.get('window')));
}

/// What the writer is answered. The mark tells it the page's service worker answered, not a
/// server.
function answer(status, text) {
  return new Response(text, { status, headers: { 'X-Drawing-Stream': '1' } });
}

self.addEventListener('message', ({ data, ports }) => {
  // The port a drawing's blocks will come through, from the page that starts its export.
  if (data?.drawingPort && ports[0]) {
    const id = data.drawingPort;
    const drawing = drawingFor(id);
    drawing.port = ports[0];
    drawing.port.onmessage = ({ data: block }) => receive(id, drawing, block);
  }
  // The page's user cancelled an export whose worker the page ended.
  if (data?.abortDrawing) fail(data.abortDrawing);
});
