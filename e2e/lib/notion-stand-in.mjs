// A loopback stand-in for Notion's API, as far as the Notion readers use it (the back end's
// "notion-page" function and the desktop program's `notion_page`): one page of a database, its
// blocks and the page relating to it. Every request must carry the key it was made with.
//
//   const notion = await startNotionStandIn('secret_key');   // notion.url, notion.asked
//   notion.close();
import { createServer } from 'node:http';

export const notionPageId = '0123456789abcdef0123456789abcdef';
export const notionPage = `https://www.notion.so/Quote-notes-${notionPageId}`;
const relatedId = 'fedcba9876543210fedcba9876543210';
const databaseId = 'dddddddd00000000000000000000dddd';

const rich = (text) => [{ plain_text: text }];
const pages = {
  [notionPageId]: { object: 'page', id: '01234567-89ab-cdef-0123-456789abcdef', url: notionPage, parent: { database_id: databaseId },
    properties: {
      Name: { type: 'title', title: rich('Quote notes for Acme') },
      Stage: { type: 'status', status: { name: 'In progress' } },
      Owner: { type: 'people', people: [{ name: 'Olivia' }] },
      Due: { type: 'date', date: { start: '2027-01-10' } },
      Tags: { type: 'multi_select', multi_select: [{ name: 'chairs' }, { name: 'office' }] },
      Related: { type: 'relation', relation: [{ id: relatedId }] },
    } },
};
export const longText = 'The customer wants twelve office chairs, delivered before the end of January. '.repeat(4);

export function startNotionStandIn(key) {
  const asked = [];
  const server = createServer((req, res) => {
    asked.push(`${req.method} ${req.url}`);
    req.resume();
    const send = (status, body) => {
      res.writeHead(status, { 'content-type': 'application/json' });
      res.end(JSON.stringify(body));
    };
    if (req.headers.authorization !== `Bearer ${key}`) return send(401, { message: 'unauthorized' });
    const path = req.url.replace(/^\/v1/, '');
    const id = path.split('/')[2]?.replace(/-/g, '');
    if (path.startsWith('/pages/')) return pages[id] ? send(200, pages[id]) : send(404, {});
    if (req.method === 'GET' && path.startsWith('/databases/')) {
      return send(200, { id: databaseId, title: rich('Sales notes'), properties: { Related: { relation: { database_id: databaseId, dual_property: { synced_property_name: 'Related back' } } } } });
    }
    if (path.startsWith('/databases/')) {
      return send(200, { results: [{ id: relatedId, url: `https://www.notion.so/Delivery-${relatedId}`, properties: { Name: { type: 'title', title: rich('Delivery plan') }, State: { type: 'status', status: { name: 'Done' } } } }] });
    }
    if (path.startsWith('/blocks/')) {
      return send(200, { results: [
        { type: 'heading_2', heading_2: { rich_text: rich('What Jane asked') } },
        { type: 'paragraph', paragraph: { rich_text: rich(longText) } },
        { type: 'image', image: {} },
        { type: 'to_do', to_do: { rich_text: rich('Send the quote') } },
      ] });
    }
    return send(404, {});
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done({
    url: `http://127.0.0.1:${server.address().port}`, asked, close: () => server.close(),
  })));
}
