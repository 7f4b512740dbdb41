// Serves the web build's folder over plain HTTP: `make web-serve`, and the
// browser tests (which import startServer). Only files inside the folder are
// served, read-only, with the MIME types browsers insist on (application/wasm
// for streaming compiles). Every load asks again (no-cache), so a rebuilt page
// is what loads, but a file that did not change answers 304 from its tag, so
// the offline worker's first copy of the build costs no second download. The
// page is cross-origin isolated, which gives its clock microseconds.
//
//   node web/serve.mjs --root build-web --host 127.0.0.1 --port 8080
//   const server = await startServer({ root: "build-web", host: "127.0.0.1", port: 0 });
import { createServer } from "node:http";
import { createReadStream, promises as fs } from "node:fs";
import { networkInterfaces } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".css": "text/css; charset=utf-8",
};

// setRoot(dir) serves another folder at the same address from then on (the
// tests serve one build, then a newer one).
export async function startServer({ root, host = "127.0.0.1", port = 0 }) {
  const served = { base: await fs.realpath(root) };
  const server = createServer(async (req, res) => {
    const send = (status, text) => {
      res.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
      res.end(text);
    };
    if (req.method !== "GET" && req.method !== "HEAD") return send(405, "only GET and HEAD");
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      return send(400, "bad address");
    }
    if (rel === "/") rel = "/wobble.html";
    const base = served.base;
    let file;
    try {
      file = await fs.realpath(path.join(base, rel));
    } catch {
      return send(404, "not found");
    }
    if (file !== base && !file.startsWith(base + path.sep)) return send(404, "not found");
    let stat;
    try {
      stat = await fs.stat(file);
    } catch {
      return send(404, "not found");
    }
    if (!stat.isFile()) return send(404, "not found");
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
    const headers = {
      "Cache-Control": "no-cache",
      "ETag": tag,
      "X-Content-Type-Options": "nosniff",
      "Cross-Origin-Opener-Policy": "same-origin",
      "Cross-Origin-Embedder-Policy": "require-corp",
    };
    if (req.headers["if-none-match"] === tag) {
      res.writeHead(304, headers);
      return res.end();
    }
    res.writeHead(200, {
      ...headers,
      "Content-Type": TYPES[path.extname(file).toLowerCase()] || "application/octet-stream",
      "Content-Length": stat.size,
    });
    if (req.method === "HEAD") return res.end();
    createReadStream(file).pipe(res);
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, resolve);
  });
  const address = server.address();
  return {
    server,
    async setRoot(dir) {
      served.base = await fs.realpath(dir);
    },
    url: `http://${address.family === "IPv6" ? `[${address.address}]` : address.address}:${address.port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = option("--root", "build-web");
  const host = option("--host", "127.0.0.1");
  const port = Number(option("--port", "8080"));
  try {
    await fs.access(path.join(root, "wobble.html"));
  } catch {
    console.error(`serve: ${root}/wobble.html is missing; run make web first`);
    process.exit(1);
  }
  const { url } = await startServer({ root, host, port });
  console.log(`serving ${root}/ at ${url}wobble.html (Ctrl+C stops)`);
  if (host === "127.0.0.1" || host === "localhost") {
    console.log("only this machine can open it; for a phone on the same network: make web-serve WEB_HOST=0.0.0.0");
  } else {
    for (const list of Object.values(networkInterfaces())) {
      for (const a of list || []) {
        if (a.family === "IPv4" && !a.internal) console.log(`  a phone on the same network opens http://${a.address}:${port}/wobble.html`);
      }
    }
  }
}
