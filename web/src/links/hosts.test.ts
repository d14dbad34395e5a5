import { describe, expect, it } from 'vitest';
import { DEFAULT_PREVIEW_HOSTS, isInside, isPrivateHost, isSheetAddress, isWindowAddress, mayPreview, previewHostsOf, shownHost } from './hosts';
import { crmAppPath } from './openPage';
import { openRequestOf } from './PageSheet';

describe('preview hosts', () => {
  it.each([
    ['a listed host', { preview_hosts: ['docs.example.com'] }, ['docs.example.com']],
    ['trimmed, lower-cased, no www.', { preview_hosts: [' WWW.Docs.Example.com '] }, ['docs.example.com']],
    ['an empty list means none', { preview_hosts: [] }, []],
    ['no setting: the default list', {}, [...DEFAULT_PREVIEW_HOSTS]],
    ['not a list of texts: the default list', { preview_hosts: [3] }, [...DEFAULT_PREVIEW_HOSTS]],
    ['no settings at all', null, [...DEFAULT_PREVIEW_HOSTS]],
  ])('%s', (_name, settings, hosts) => {
    expect(previewHostsOf(settings)).toEqual(hosts);
  });

  it.each([
    ['https on a listed host', 'https://docs.example.com/a', true],
    ['www. on a listed host', 'https://www.docs.example.com/a', true],
    ['http is never inside', 'http://docs.example.com/a', false],
    ['a subdomain is another host', 'https://x.docs.example.com/a', false],
    ['another host', 'https://example.com/', false],
    ['not an address', 'docs.example.com', false],
    ['javascript: is never inside', 'javascript:alert(1)//docs.example.com', false],
  ])('inside: %s', (_name, address, inside) => {
    expect(isInside(address, ['docs.example.com'])).toBe(inside);
  });
});

describe('addresses the sheet and windows take', () => {
  it.each([
    ['https', 'https://example.com/a', true, true],
    ['HTTPS in capitals', 'HTTPS://example.com/a', true, true],
    ['http', 'http://example.com/a', false, false],
    ['javascript:', 'javascript:alert(1)', false, false],
    ['data:', 'data:text/html,<b>x</b>', false, false],
    ['an address that does not parse', 'https://exa mple.com/', false, false],
  ])('%s', (_name, address, sheet, windowed) => {
    expect(isSheetAddress(address)).toBe(sheet);
    expect(isWindowAddress(address) && isSheetAddress(address)).toBe(windowed);
  });

  it.each([
    ['an https request', { type: 'vell:open', url: 'https://b.test/x' }, { url: 'https://b.test/x' }],
    ['its title, trimmed', { type: 'vell:open', url: 'https://b.test/x', title: '  Two  ' }, { url: 'https://b.test/x', title: 'Two' }],
    ['a blank title does not count', { type: 'vell:open', url: 'https://b.test/x', title: '   ' }, { url: 'https://b.test/x' }],
    ['http is ignored', { type: 'vell:open', url: 'http://b.test/x' }, null],
    ['javascript: is ignored', { type: 'vell:open', url: 'javascript:alert(1)' }, null],
    ['another type is ignored', { type: 'open', url: 'https://b.test/x' }, null],
    ['a text is ignored', 'vell:open https://b.test', null],
  ])('window message: %s', (_name, data, request) => {
    expect(openRequestOf(data)).toEqual(request);
  });

  it.each([
    ['a contact of the CRM', 'https://app.tamo.test/c/abc/contacts/1?tab=x', 'c/abc/contacts/1?tab=x'],
    ['another path of the CRM', 'https://app.tamo.test/login', null],
    ['another host', 'https://example.com/c/abc', null],
  ])('CRM app path: %s', (_name, address, path) => {
    expect(crmAppPath(address, 'app.tamo.test')).toBe(path);
  });

  it.each([
    ['https://www.Example.com/a', 'example.com'],
    ['not an address', 'not an address'],
  ])('shown host of %s', (address, host) => {
    expect(shownHost(address)).toBe(host);
  });
});

describe('hosts never previewed by themselves', () => {
  it.each([
    ['localhost', true], ['app.localhost', true], ['127.0.0.1', true], ['127.8.9.1', true], ['10.1.2.3', true],
    ['172.16.0.1', true], ['172.31.255.1', true], ['172.32.0.1', false], ['192.168.1.1', true], ['169.254.169.254', true],
    ['0.0.0.0', true], ['100.64.0.1', true], ['[::1]', true], ['[fd00::1]', true], ['[fe80::1]', true], ['[::ffff:7f00:1]', true],
    ['8.8.8.8', false], ['example.com', false], ['[2001:db8::1]', false], ['10.example.com', false],
  ])('%s', (host, blocked) => {
    expect(isPrivateHost(host)).toBe(blocked);
  });

  it.each([
    ['a public https page', 'https://example.com/', false, true],
    ['http is never previewed', 'http://example.com/', false, false],
    ['loopback written as a number', 'https://2130706433/', false, false],
    ['loopback', 'https://127.0.0.1:8443/', false, false],
    ['loopback with the test setting on', 'https://127.0.0.1:8443/', true, true],
    ['a private network', 'https://192.168.0.10/', false, false],
  ])('%s', (_name, address, allowPrivate, allowed) => {
    expect(mayPreview(address, allowPrivate)).toBe(allowed);
  });
});
