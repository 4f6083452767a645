// Loads sondar-cli traces into the DevTools trace engine and checks that it
// takes them whole: the parse ends without an error, and every thread of the
// trace has as many complete events in the engine's tree as the file holds
// (an engine that finds two spans crossing drops one of them).
//
//   node check_trace_engine.mjs ENGINE_DIR TRACE...
//
// Exits 0 when every trace passes, 1 when one fails, 77 when the engine
// cannot be loaded (the caller reports the check as skipped).

import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const [engineDir, ...traces] = process.argv.slice(2);
const engineRoot = path.join(engineDir, 'node_modules', '@paulirish', 'trace_engine');

let Trace;
let polyfillDOMRect;
try {
  Trace = await import(pathToFileURL(path.join(engineRoot, 'models', 'trace', 'trace.js')).href);
  ({polyfillDOMRect} = await import(pathToFileURL(path.join(engineRoot, 'analyze-trace.mjs')).href));
} catch (error) {
  console.log(`SKIPPED: the trace engine cannot be loaded from ${engineRoot}: ${error.message}`);
  process.exit(77);
}
polyfillDOMRect();

const key = (pid, tid) => `${pid}/${tid}`;

// Complete events per thread, as the file has them.
function spansInFile(events) {
  const counts = new Map();
  for (const e of events) {
    if (e.ph === 'X') counts.set(key(e.pid, e.tid), (counts.get(key(e.pid, e.tid)) ?? 0) + 1);
  }
  return counts;
}

// Complete events per thread in the engine's trees.
function spansInEngine(parsed) {
  const counts = new Map();
  for (const [pid, process] of (parsed.data ?? parsed).Renderer.processes) {
    for (const [tid, thread] of process.threads) {
      let n = 0;
      const stack = [...(thread.tree?.roots ?? [])];
      while (stack.length > 0) {
        const node = stack.pop();
        if (node.entry.ph === 'X') ++n;
        stack.push(...node.children);
      }
      if (n > 0) counts.set(key(pid, tid), n);
    }
  }
  return counts;
}

let failed = 0;
for (const file of traces) {
  const events = JSON.parse(fs.readFileSync(file, 'utf8')).traceEvents;
  const expected = spansInFile(events);
  try {
    const model = Trace.TraceModel.Model.createWithAllHandlers();
    await model.parse(events);
    const parsed = model.parsedTrace();
    if (!parsed) throw new Error('no parsed trace');
    const found = spansInEngine(parsed);
    const lanes = new Set([...expected.keys(), ...found.keys()]);
    const wrong = [...lanes].filter((lane) => expected.get(lane) !== found.get(lane));
    if (wrong.length > 0) {
      ++failed;
      for (const lane of wrong.slice(0, 5)) {
        console.log(`FAIL ${file}: thread ${lane}: ${expected.get(lane) ?? 0} spans in the file, ` +
                    `${found.get(lane) ?? 0} in the engine`);
      }
      continue;
    }
    const total = [...expected.values()].reduce((a, b) => a + b, 0);
    console.log(`ok ${file}: ${expected.size} threads, ${total} spans`);
  } catch (error) {
    ++failed;
    console.log(`FAIL ${file}: the engine threw: ${error.stack ?? error}`);
  }
}
process.exit(failed === 0 ? 0 : 1);
