// The web console in a real browser: Debian's chromium, headless, driven by
// playwright-core, against the real cimxmld with a password file and a MOF
// file of its own. Walks namespace -> class -> instances -> an instance,
// checks that a value holding markup is shown as text with no script run,
// edits a property (seen with the CLI), sees a refusal's status, invokes a
// method, follows an association, deletes an instance, watches the server's
// figures, and sees that a page of another origin
// cannot act at /cimom with the login.
//   node console.test.mjs CIMXMLD CIMXML_CLI [SCREENSHOT_DIR]
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [cimxmld, cli, screenshots] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), "cimxml-console-"));
const hostile = "<img src=x onerror=alert(1)>";

function startServer() {
  const passwd = join(work, "passwd");
  const added = spawnSync(cimxmld, ["--add-user", "admin", "--passwd", passwd], { input: "s3cret\n" });
  assert.equal(added.status, 0, String(added.stderr));
  const mof = join(work, "test.mof");
  writeFileSync(mof, `class Test_Item { [Key] string Name; string Label; [Write] uint32 Size; };
instance of Test_Item { Name = "plain"; Label = "a plain item"; Size = 7; };
instance of Test_Item { Name = "hostile"; Label = "${hostile}"; Size = 12; };
class Test_Many { [Key] uint32 Id; };
${Array.from({ length: 130 }, (_, i) => `instance of Test_Many { Id = ${i}; };`).join("\n")}
`);
  const server = spawn(cimxmld, ["--bind", "127.0.0.1", "--port", "0", "--https-port", "0", "--passwd", passwd,
    "--mof", mof, "--log-level", "info"], { stdio: ["ignore", "pipe", "pipe"] });
  let log = "";
  server.stderr.on("data", (chunk) => { log += chunk; });
  const port = new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const found = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (found) resolve(Number(found[1]));
    });
    server.on("exit", (code) => reject(new Error(`cimxmld ended (${code}): ${log}`)));
    setTimeout(() => reject(new Error(`cimxmld did not start: ${log}`)), 20000);
  });
  return { server, port, log: () => log };
}

// A page of another origin that posts to /cimom as a plain form would:
// no preflight, so the request reaches the server with its Origin.
function startOtherSite(port) {
  const page = `<!DOCTYPE html><p id="out">waiting</p><script>
fetch("http://127.0.0.1:${port}/cimom", { method: "POST", mode: "no-cors", credentials: "include",
  headers: { "Content-Type": "text/plain" }, body: "<CIM/>" })
  .then(() => { document.getElementById("out").textContent = "sent"; },
        () => { document.getElementById("out").textContent = "refused"; });
</script>`;
  const site = http.createServer((_, response) => response.end(page));
  return new Promise((resolve) => site.listen(0, "127.0.0.1", () => resolve(site)));
}

const { server, port: serverPort, log } = startServer();
let browser;
let site;
try {
  const port = await serverPort;
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  const context = await browser.newContext({ httpCredentials: { username: "admin", password: "s3cret" },
    viewport: { width: 1200, height: 760 } });
  const page = await context.newPage();
  const dialogs = [];
  page.on("dialog", (dialog) => { dialogs.push(dialog.message()); dialog.dismiss(); });
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  const shot = async (name) => screenshots && page.screenshot({ path: join(screenshots, `console-${name}.png`) });

  await page.goto(`http://127.0.0.1:${port}/console/`);
  await page.getByRole("link", { name: "root/cimv2" }).click();
  await page.getByPlaceholder("search classes by name").fill("test_it");
  await page.getByRole("link", { name: "Test_Item" }).click();
  await page.getByRole("cell", { name: "Label", exact: true }).waitFor();
  // Its MOF, as the class declares itself, to read and to save.
  assert.equal(await page.locator("pre.mof").textContent(),
    "class Test_Item\n{\n    [Key]\n    string Name;\n\n    string Label;\n\n    [Write]\n    uint32 Size;\n};\n");
  const [saved] = await Promise.all([page.waitForEvent("download"), page.getByRole("link", { name: "Download" }).click()]);
  assert.equal(saved.suggestedFilename(), "Test_Item.mof");
  await shot("class");
  await page.getByRole("link", { name: "instances" }).click();
  const hostileCell = page.getByRole("cell", { name: hostile, exact: true });
  await hostileCell.waitFor();
  assert.equal(await page.locator("main img").count(), 0, "a value became markup");
  // Sorting by Size puts 7 before 12 (as numbers), and a second click turns it.
  await page.getByRole("columnheader", { name: "Size" }).click();
  assert.deepEqual(await page.locator("tbody tr td:nth-child(3)").allTextContents(), ["7", "12"]);
  await page.getByRole("columnheader", { name: "Size" }).click();
  assert.deepEqual(await page.locator("tbody tr td:nth-child(3)").allTextContents(), ["12", "7"]);
  await page.getByPlaceholder("filter rows").fill("plain");
  assert.equal(await page.locator("tbody tr").count(), 1);
  await page.getByPlaceholder("filter rows").fill("");
  await shot("instances");
  await hostileCell.click();
  await page.getByRole("heading", { name: 'Test_Item.Name="hostile"' }).waitFor();
  assert.equal(await page.getByRole("cell", { name: hostile, exact: true }).count(), 1);
  // Deleting asks once more.
  await page.getByRole("button", { name: "Delete" }).click();
  await page.getByRole("button", { name: "Really delete this instance?" }).click();
  await page.getByRole("heading", { name: "Instances of Test_Item" }).waitFor();
  await page.getByRole("cell", { name: "plain", exact: true }).click();

  // A writable property, saved alone; the CLI sees it.
  const size = page.getByRole("textbox", { name: "Size" });
  await size.fill("8");
  await page.getByRole("button", { name: "Save" }).click();
  await page.getByText("saved").waitFor();
  const seen = spawnSync(cli, ["get-property", `http://admin:s3cret@127.0.0.1:${port}/root/cimv2:Test_Item.Name="plain"`, "Size"]);
  assert.equal(String(seen.stdout), "Size = 8;\n", String(seen.stderr));
  await shot("instance");

  // A method, from a form built from its parameters.
  await page.goto(`http://127.0.0.1:${port}/console/#/instances/root%2Fcimv2/CIMXML_OperatingSystem`);
  await page.locator("tbody tr").first().click();
  await page.getByRole("button", { name: "Invoke GetLoadAverage" }).click();
  await page.getByText("ReturnValue = 0").waitFor();
  await page.getByText(/^LoadAverage1 = [0-9.]+/).waitFor();
  // The live operating system cannot be deleted: the server's status shows.
  await page.getByRole("button", { name: "Delete" }).click();
  await page.getByRole("button", { name: "Really delete this instance?" }).click();
  await page.getByText("The server refused: CIM status 7").waitFor();
  // Its associations: the computer system it runs on, one click away.
  await shot("associations");
  await page.getByRole("link", { name: /^CIMXML_ComputerSystem\./ }).first().click();
  await page.getByRole("heading", { name: /^CIMXML_ComputerSystem\./ }).waitFor();

  // Instances come a page at a time, from a pulled enumeration.
  await page.goto(`http://127.0.0.1:${port}/console/#/instances/root%2Fcimv2/Test_Many`);
  await page.getByText("100 rows").waitFor();
  await page.getByRole("button", { name: "Load the next 100" }).click();
  await page.getByText("130 rows").waitFor();
  assert.equal(await page.getByRole("button", { name: "Load the next 100" }).isVisible(), false);

  // A refusal shows the server's status.
  await page.goto(`http://127.0.0.1:${port}/console/#/class/root%2Fcimv2/Test_Nothing`);
  await page.getByText("The server refused: CIM status 6").waitFor();
  // The server page draws from live figures: requests made meanwhile show.
  await page.getByRole("link", { name: "server", exact: true }).click();
  await page.getByRole("img", { name: "requests per second" }).waitFor();
  for (let i = 0; i < 6; i++) {
    spawnSync(cli, ["enumerate-class-names", `http://admin:s3cret@127.0.0.1:${port}/root/cimv2`]);
    await page.waitForTimeout(1000);
  }
  await page.getByRole("img", { name: "requests per second" }).getByText("EnumerateClassNames").waitFor();
  assert.equal(await page.locator("svg.chart").count(), 3);
  await page.getByRole("row", { name: /^stored instances \d+$/ }).waitFor();
  await shot("server");
  assert.deepEqual(dialogs, [], "a script from a value ran");
  assert.deepEqual(errors, []);

  // Another site's page, in the same logged-in browser.
  site = await startOtherSite(port);
  const other = await context.newPage();
  await other.goto(`http://127.0.0.1:${site.address().port}/`);
  await other.locator("#out").filter({ hasNotText: "waiting" }).waitFor();
  // It carried the browser's login, and was refused all the same.
  const refused = /user=admin POST \/cimom op=- class=- status=403/;
  for (let i = 0; i < 50 && !refused.test(log()); i++) await new Promise((r) => setTimeout(r, 100));
  assert.match(log(), refused);
  console.log("console in chromium: all steps passed");
} finally {
  await browser?.close();
  site?.close();
  server.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true });
}
