import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readDocument } from '../src/functions/tamo_relay.ts';
import type { TamoClient } from '../src/functions/tamo_client.ts';

test('a document whose extra reads fail still reads, and the log names each failure', async (t) => {
  const id = 'd1000000-0000-4000-8000-000000000001';
  const down = () => Promise.reject(new Error('tamo 500'));
  const crm: TamoClient = {
    get: (_schema, table) => (table === 'documents'
      ? Promise.resolve([{ id, doc_type: 'sale_quote', contact_id: 'c1000000-0000-4000-8000-000000000001', company_id: 'c1000000-0000-4000-8000-000000000002' }])
      : down()),
    rpc: down,
    sign: down,
    download: down,
  };
  const logged: string[] = [];
  t.mock.method(console, 'error', (line: string, why: string) => logged.push(`${line} ${why}`));
  const doc = await readDocument(crm, id);
  assert.equal(doc.document.id, id);
  assert.equal(doc.deal, null);
  assert.equal(doc.has_attachment, false);
  assert.deepEqual(logged.sort(), ['attachments', 'contact', 'deal', 'quote status']
    .map((what) => `tamo relay: ${what} of document ${id}: tamo 500`));
});
