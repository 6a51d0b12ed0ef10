// The page's side of a worker running the core: each call a promise. Squoosh-like, a job is
// stopped by ending its worker, the only way to reach a call running to its end.

export class CoreWorker {
  constructor() {
    this.worker = new Worker(new URL('../worker/relief_worker.js', import.meta.url), { type: 'module' });
    this.pending = new Map();
    this.nextId = 1;
    this.worker.onmessage = ({ data }) => {
      const call = this.pending.get(data.id);
      if (!call) return;
      if ('progress' in data) return call.onProgress?.(data.progress);
      this.pending.delete(data.id);
      if ('failure' in data) call.reject(new Error(data.failure));
      else call.resolve(data.result);
    };
    this.worker.onerror = (event) => this.failAll(new Error(event.message || 'worker failed'));
  }

  /// Runs a function of the worker; `listeners` hear an export's progress.
  call(name, args = [], listeners = {}, transfer = []) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, ...listeners });
      this.worker.postMessage({ id, call: name, args }, transfer);
    });
  }

  /// Ends the worker and whatever it runs; every call waiting gets `reason`.
  terminate(reason) {
    this.worker.terminate();
    this.failAll(reason);
  }

  failAll(reason) {
    for (const call of this.pending.values()) call.reject(reason);
    this.pending.clear();
  }
}

/// Thrown to a call whose worker was ended on the user's word.
export class Cancelled extends Error {}
