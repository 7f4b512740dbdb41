// The page's server (make web-serve, and these tests' own): files of its
// folder with the types browsers need, and nothing outside that folder,
// however the address is spelled, even through a link.
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { startServer } from "../serve.mjs";

let dir, server;
before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), "wobble-serve-"));
  mkdirSync(path.join(dir, "root"));
  writeFileSync(path.join(dir, "root", "wobble.html"), "<!doctype html>");
  writeFileSync(path.join(dir, "root", "wobble.wasm"), Buffer.from([0, 97, 115, 109]));
  writeFileSync(path.join(dir, "secret.txt"), "not for the network");
  symlinkSync(path.join(dir, "secret.txt"), path.join(dir, "root", "link.txt"));
  server = await startServer({ root: path.join(dir, "root") });
});
after(async () => {
  await server?.close();
  rmSync(dir, { recursive: true, force: true });
});

// A raw request, so the path goes out exactly as written.
function get(rawPath, method = "GET") {
  const url = new URL(server.url);
  return new Promise((resolve, reject) => {
    const req = request({ host: url.hostname, port: url.port, path: rawPath, method }, (res) => {
      let body = "";
      res.on("data", (c) => (body += c));
      res.on("end", () => resolve({ status: res.statusCode, type: res.headers["content-type"], body }));
    });
    req.on("error", reject);
    req.end();
  });
}

test("files of the folder come with their types, the page at the root", async () => {
  const wasm = await get("/wobble.wasm");
  assert.equal(wasm.status, 200);
  assert.equal(wasm.type, "application/wasm");
  const root = await get("/");
  assert.equal(root.status, 200);
  assert.match(root.type, /^text\/html/);
  assert.equal((await get("/missing.js")).status, 404);
  assert.equal((await get("/wobble.html", "POST")).status, 405);
});

test("nothing outside the folder is served", async () => {
  for (const p of ["/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/%2e%2e%2fsecret.txt", "/link.txt", "/%00", "/%zz"]) {
    const r = await get(p);
    assert.notEqual(r.status, 200, p);
    assert.doesNotMatch(r.body, /not for the network/, p);
  }
});
