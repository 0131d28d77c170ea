// End-to-end test of quorb-mcp with the official MCP TypeScript SDK client.
// Usage: node e2e.mjs <path of quorb-mcp> <scratch folder>
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!fs.existsSync(path.join(here, 'node_modules', '@modelcontextprotocol', 'sdk', 'package.json'))) {
  console.error(`e2e.mcp: ${path.join(here, 'node_modules')} is missing; run "npm ci" in ${here} (scripts/setup.sh does it)`);
  process.exit(1);
}
const { Client } = await import('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = await import('@modelcontextprotocol/sdk/client/stdio.js');
const { StreamableHTTPClientTransport } = await import('@modelcontextprotocol/sdk/client/streamableHttp.js');

const [binary, scratch] = process.argv.slice(2);
if (!binary || !scratch) {
  console.error('usage: node e2e.mjs <quorb-mcp> <scratch folder>');
  process.exit(2);
}
fs.rmSync(scratch, { recursive: true, force: true });
fs.mkdirSync(scratch, { recursive: true });

const CHECKING = '6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B';
const EURO = '7A2B3C4D-5E6F-4A1B-9C2D-3E4F5A6B7C8D';
// Dated "now" so every figure falls in the current month and the last 30 days.
const now = new Date();
now.setUTCMilliseconds(0);
const stamp = now.toISOString().replace('.000Z', 'Z');
const today = stamp.slice(0, 10);

function writeData(file) {
  const data = {
    settings: { baseCurrency: 'USD', theme: 'kept' },
    fxRates: { EUR: 2 },
    accounts: [
      { id: CHECKING, name: 'Checking', type: 'Checking', currency: 'USD', openingBalance: 100, includeInNetWorth: true, archived: false },
      { id: EURO, name: 'Euro', type: 'Savings', currency: 'EUR', openingBalance: 10, includeInNetWorth: true, archived: false },
    ],
    transactions: [
      { id: 'D1A1A1A1-0000-4000-8000-000000000001', date: stamp, type: 'Expense', payee: 'Cafe', category: 'Food', amount: 25, currency: 'USD', note: '', accountID: CHECKING },
      { id: 'D1A1A1A1-0000-4000-8000-000000000002', date: stamp, type: 'Income', payee: 'Salary', category: 'Salary', amount: 200, currency: 'USD', note: '', accountID: CHECKING },
    ],
    budgets: [{ id: 'D1A1A1A1-0000-4000-8000-000000000003', category: 'Food', subcategory: '', monthlyLimit: 100, note: '', rollover: false }],
    goals: [{ id: 'D1A1A1A1-0000-4000-8000-000000000004', name: 'Trip', currency: 'EUR', saved: 10, target: 40, recurring: false, desc: '' }],
    unknownFutureKey: [1, 2, 3],
  };
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, JSON.stringify(data, null, 2));
}

const readData = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));
const textOf = (result) => {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
};

const ALL_TOOLS = ['get_overview', 'list_transactions', 'spending_by_category', 'list_budgets', 'list_goals', 'add_transaction', 'add_to_goal'];

async function exercise(client, dataFile, label) {
  const version = client.getServerVersion();
  assert.deepEqual(version, { name: 'quorb', version: '1.0.0' }, label);
  assert.deepEqual(await client.ping(), {}, label);

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((t) => t.name), ALL_TOOLS, label);
  assert.deepEqual(tools[5].inputSchema.required, ['amount'], label);

  const call = async (name, args = {}) => {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, false, `${label} ${name}: ${JSON.stringify(result)}`);
    return textOf(result);
  };
  assert.equal(await call('get_overview'), [
    'Base currency: USD',
    'Net worth: USD 295.00',
    'This month \u2014 income: USD 200.00, spending: USD 25.00, net: USD 175.00',
    'Accounts:',
    '  \u2022 Checking: USD 275.00',
    '  \u2022 Euro: EUR 10.00',
  ].join('\n'), label);
  assert.equal(await call('list_transactions', { limit: 5 }), [
    'Showing 2 of 2:',
    `${today}  \u2212USD 25.00  Cafe [Food]`,
    `${today}  +USD 200.00  Salary [Salary]`,
  ].join('\n'), label);
  assert.equal(await call('spending_by_category'), 'Spending by category (last 30 days):\n  \u2022 Food: USD 25.00', label);
  assert.equal(await call('list_budgets'), 'Budgets this month:\n  \u2022 Food: USD 25.00 / USD 100.00 (USD 75.00 left)', label);
  assert.equal(await call('list_goals'), 'Savings goals:\n  \u2022 Trip: EUR 10.00 / EUR 40.00 (25%)', label);
  assert.equal(await call('add_transaction', { amount: 12.5, payee: 'Bakery', category: 'Food', currency: 'usd', account: 'checking' }),
    'Added: \u2212USD 12.50 Bakery [Food]. Reopen or refresh Quorb to see it.', label);
  assert.equal(await call('add_to_goal', { goal: 'trip', amount: 5 }), 'Added EUR 5.00 to "Trip". New total: EUR 15.00.', label);
  assert.equal(await call('add_to_goal', { goal: 'Tri', amount: 5 }), 'Error: no goal named "Tri". Use list_goals to see goals.', label);

  const unknown = await client.callTool({ name: 'no_such_tool', arguments: {} });
  assert.equal(unknown.isError, true, label);
  assert.equal(textOf(unknown), 'Unknown tool: no_such_tool', label);

  const data = readData(dataFile);
  assert.equal(data.transactions.length, 3, label);
  const added = data.transactions[2];
  assert.deepEqual(Object.keys(added).sort(), ['accountID', 'amount', 'category', 'currency', 'date', 'id', 'note', 'payee', 'type'], label);
  assert.equal(added.accountID, CHECKING, label);
  assert.equal(added.amount, 12.5, label);
  assert.match(added.id, /^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$/, label);
  assert.match(added.date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/, label);
  assert.equal(data.goals[0].saved, 15, label);
  assert.deepEqual(data.unknownFutureKey, [1, 2, 3], label);
  assert.equal(data.settings.theme, 'kept', label);
  assert.equal(fs.statSync(dataFile).mode & 0o777, 0o600, label);
}

function stdioClient(dataFile, args = []) {
  const transport = new StdioClientTransport({
    command: binary,
    args,
    env: { ...process.env, QUORB_DATA_FILE: dataFile, XDG_DATA_HOME: path.join(scratch, 'xdg-data') },
    stderr: 'pipe',
  });
  return { transport, client: new Client({ name: 'quorb-e2e', version: '1.0.0' }) };
}

async function overStdio() {
  const dataFile = path.join(scratch, 'stdio', 'data.json');
  writeData(dataFile);
  const { transport, client } = stdioClient(dataFile);
  await client.connect(transport);
  await exercise(client, dataFile, 'stdio');
  await client.close();

  // Read-only: five tools, writes refused, the file untouched.
  const before = fs.readFileSync(dataFile);
  const ro = stdioClient(dataFile, ['--read-only']);
  await ro.client.connect(ro.transport);
  const { tools } = await ro.client.listTools();
  assert.deepEqual(tools.map((t) => t.name), ALL_TOOLS.slice(0, 5));
  const refused = await ro.client.callTool({ name: 'add_to_goal', arguments: { goal: 'Trip', amount: 5 } });
  assert.equal(refused.isError, true);
  assert.equal(textOf(refused), 'This Quorb connector is read-only; add_to_goal is disabled.');
  await ro.client.close();
  assert.deepEqual(fs.readFileSync(dataFile), before);
  console.log('stdio: ok');
}

function startHttpServer(dataFile, token) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ['--http', '0', '--token', token], {
      env: { ...process.env, QUORB_DATA_FILE: dataFile, XDG_DATA_HOME: path.join(scratch, 'xdg-data') },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let err = '';
    const timer = setTimeout(() => reject(new Error(`no start-up line: ${err}`)), 10000);
    child.stderr.on('data', (chunk) => {
      err += chunk;
      const match = /^Quorb MCP HTTP listening on 127\.0\.0\.1:(\d+) \(token required\)\n/.exec(err);
      if (match) {
        clearTimeout(timer);
        resolve({ child, port: Number(match[1]) });
      }
    });
    child.on('exit', (code) => reject(new Error(`quorb-mcp exited with ${code}: ${err}`)));
  });
}

function httpClient(port, token) {
  const transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  return { transport, client: new Client({ name: 'quorb-e2e-http', version: '1.0.0' }) };
}

async function overHttp() {
  const dataFile = path.join(scratch, 'http', 'data.json');
  writeData(dataFile);
  const token = 'e2e-' + Math.random().toString(36).slice(2);
  const { child, port } = await startHttpServer(dataFile, token);
  try {
    const { transport, client } = httpClient(port, token);
    await client.connect(transport);
    await exercise(client, dataFile, 'http');

    // Two clients adding at the same time: both additions land.
    const other = httpClient(port, token);
    await other.client.connect(other.transport);
    const results = await Promise.all([
      ...['Left', 'Right', 'Up', 'Down'].map((payee, i) =>
        (i % 2 ? other.client : client).callTool({ name: 'add_transaction', arguments: { amount: 1, payee } })),
    ]);
    results.forEach((r) => assert.equal(r.isError, false));
    const payees = readData(dataFile).transactions.map((t) => t.payee);
    for (const payee of ['Left', 'Right', 'Up', 'Down']) {
      assert.equal(payees.filter((p) => p === payee).length, 1, `${payee} landed once`);
    }
    await other.client.close();
    await client.close();

    // A wrong token never gets in.
    const intruder = httpClient(port, 'wrong');
    await assert.rejects(intruder.client.connect(intruder.transport));

    // A page in a browser (foreign Origin) is refused.
    const res = await fetch(`http://127.0.0.1:${port}/`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, Origin: 'http://evil.example', 'Content-Type': 'application/json' },
      body: JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'ping' }),
    });
    assert.equal(res.status, 403);
  } finally {
    child.kill('SIGTERM');
  }
  console.log('http: ok');
}

try {
  await overStdio();
  await overHttp();
  console.log('e2e.mcp: all passed');
  process.exit(0);
} catch (error) {
  console.error('e2e.mcp FAILED:', error);
  process.exit(1);
}
