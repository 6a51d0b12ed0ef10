// Where a finished drawing goes: a download under its usual name, or, for one too large to
// download, the file the user picked, copied from the scratch file the worker wrote.
import { kScratchFolder } from '../shared/limits.js';

/// Saves the export's `result`: its Blob downloaded as `result.name`, or its scratch file
/// copied into `file` (a FileSystemFileHandle) and removed.
export async function saveDrawing(result, file) {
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
  // Handed over whole, the file is copied by the browser itself, not piece by piece through the
  // page.
  await writable.write(scratch);
  await writable.close();
  await folder.removeEntry(result.scratch);
}

async function scratchFolder() {
  const root = await navigator.storage.getDirectory();
  return root.getDirectoryHandle(kScratchFolder, { create: true });
}

/// Removes scratch files left by exports that were cancelled or failed, or by an earlier
/// visit closed during an export.
export async function removeScratchFiles() {
  if (!navigator.storage?.getDirectory) return;
  try {
    const root = await navigator.storage.getDirectory();
    await root.removeEntry(kScratchFolder, { recursive: true });
  } catch {
    // Nothing there, or a file still held by an export that is running in another tab.
  }
}
