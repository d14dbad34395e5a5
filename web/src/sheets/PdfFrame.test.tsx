import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, waitFor } from '@testing-library/react';
import { PAGE_SANDBOX } from '../links/PageSheet';
import { PdfFrame } from './PdfFrame';

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const own = window.location.origin;

describe('a document frame', () => {
  it.each([
    ['a site answering a PDF', 'https://crm.test/a/invoice.pdf', 'application/pdf', null],
    ['a site answering HTML at a .pdf path', 'https://crm.test/b/invoice.pdf', 'text/html', PAGE_SANDBOX],
    ['a site answering nothing readable', 'https://crm.test/c/invoice', null, PAGE_SANDBOX],
    ['a local copy typed PDF', `blob:${own}/pdf-copy`, 'application/pdf', null],
    ['a local copy of HTML', `blob:${own}/html-copy`, 'text/html', ''],
  ])('%s', async (_, address, type, sandbox) => {
    // A local copy answers with its own type, as a site answers with its content type.
    vi.stubGlobal('fetch', vi.fn(async () => {
      if (type === null) throw new Error('unreadable');
      return new Response('%PDF', { headers: { 'content-type': type } });
    }));
    const { container } = render(<PdfFrame address={address} title="Invoice" />);
    await waitFor(() => expect(container.querySelector('iframe')).not.toBeNull());
    expect(container.querySelector('iframe')!.getAttribute('sandbox')).toBe(sandbox);
  });

  it.each([['blob:https://evil.test/copy'], ['javascript:alert(1)'], ['data:application/pdf;base64,JVBERg=='], ['http://crm.test/invoice.pdf']])('frames nothing for %s', async (address) => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('%PDF', { headers: { 'content-type': 'application/pdf' } })));
    const { container } = render(<PdfFrame address={address} title="Invoice" />);
    await waitFor(() => expect(container.querySelector('[data-pdf-frame="refused"]')).not.toBeNull());
    expect(container.querySelector('iframe')).toBeNull();
  });
});
