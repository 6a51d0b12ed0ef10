// Where a finished drawing goes: a download under its usual name, or, for one too large to
// download, the file the user picked, copied from the scratch file the worker wrote.
import { kScratchFolder } from '../shared/limits.js';

/// Saves the export's `result`: its Blob downloaded as `result.name`, or its scratch file
/// copied into `file` (a FileSystemFileHandle) and removed; `signal` stops the copy, leaving
/// the picked file as it was.
export async function saveDrawing(result, file, signal) {
  if (result.blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(result.blob);
    link.download = result.name;
    document.body.append(link);
    link.click();
    link.remove();
    // The download has taken the bytes once the click has been handled.
    setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
    return;
  }
  const folder = await scratchFolder();
  const scratch = await (await folder.getFileHandle(result.scratch)).getFile();
  // The picked file is replaced only once every byte is written: an interrupted copy leaves it
  // as it was.
  const writable = await file.createWritable();
  const abort = () => writable.abort().catch(() => {});
  signal.addEventListener('abort', abort);
  try {
    // Handed over whole, the file is copied by the browser itself, not piece by piece through
    // the page.
    await writable.write(scratch);
    signal.throwIfAborted();
    await writable.close();
  } finally {
    signal.removeEventListener('abort', abort);
  }
  await folder.removeEntry(result.scratch);
}

async function scratchFolder() {
  const root = await navigator.storage.getDirectory();
  return root.getDirectoryHandle(kScratchFolder, { create: true });
}

/// Removes scratch files left by exports that were cancelled or failed, or by an earlier
/// visit closed during an export. A worker just ended lets go of its file a moment later:
/// the removal is tried again for a few seconds.
export async function removeScratchFiles() {
  if (!navigator.storage?.getDirectory) return;
  const root = await navigator.storage.getDirectory();
  for (let attempt = 0; attempt < 25; ++attempt) {
    try {
      await root.removeEntry(kScratchFolder, { recursive: true });
      return;
    } catch (error) {
      if (error.name === 'NotFoundError') return;
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}
