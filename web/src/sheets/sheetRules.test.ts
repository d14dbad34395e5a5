import { describe, expect, it } from 'vitest';
import { isPdfType } from '../links/frameTest';
import { artifactOutside, artifactPlace, isMediaSource, type Origins } from './sheetRules';

const origins: Origins = { page: 'http://127.0.0.1:1420', backend: 'http://127.0.0.1:54321' };
const hosts = ['demo.vell.test'];

describe('what the media sheet may draw', () => {
  it.each([
    ['https://cdn.example.com/a.mp4', true],
    ['HTTPS://cdn.example.com/a.png', true],
    ['http://cdn.example.com/a.png', false],
    ['javascript:alert(1)', false],
    ['data:image/svg+xml,<svg onload=alert(1)>', false],
    ['blob:http://127.0.0.1:1420/6f1c', true],
    ['blob:https://evil.example/6f1c', false],
    ['http://127.0.0.1:54321/storage/v1/object/sign/attachments/a.mp4?token=t', true],
    ['http://127.0.0.1:54321/rest/v1/messages', false],
    ['http://127.0.0.1:54322/storage/v1/object/sign/a', false],
    ['file:///etc/passwd', false],
    ['not an address', false],
  ])('%s → %s', (src, drawn) => {
    expect(isMediaSource(src, origins)).toBe(drawn);
  });
});

describe('where an artifact opens in a layer', () => {
  it.each([
    ['a demo inside the preview hosts', 'page', 'https://demo.vell.test/d/1', { sheet: { kind: 'page', url: 'https://demo.vell.test/d/1', title: 'T' } }],
    ['a demo on www. of a preview host', 'page', 'https://www.demo.vell.test/d/1', { sheet: { kind: 'page', url: 'https://www.demo.vell.test/d/1', title: 'T' } }],
    ['a demo elsewhere opens outside', 'page', 'https://other.example/d/1', { outside: 'https://other.example/d/1' }],
    ['an http demo on a preview host', 'page', 'http://demo.vell.test/d/1', null],
    ['a script address', 'page', 'javascript:alert(document.cookie)', null],
    ['a script address, mixed case', 'page', ' JavaScript:alert(1)', null],
    ['a data page', 'page', 'data:text/html,<script>alert(1)</script>', null],
    ['a local page', 'page', 'blob:http://127.0.0.1:1420/6f1c', null],
    ['a video plays', 'play', 'https://cdn.example/a.mp4', { sheet: { kind: 'media', title: 'T', src: 'https://cdn.example/a.mp4', video: true, poster: 'https://cdn.example/p.png' } }],
    ['a picture', 'image', 'http://127.0.0.1:54321/storage/v1/object/sign/x.gif', { sheet: { kind: 'media', title: 'T', src: 'http://127.0.0.1:54321/storage/v1/object/sign/x.gif', video: false, poster: 'https://cdn.example/p.png' } }],
    ['an assembled take', 'play', 'blob:http://127.0.0.1:1420/take', { sheet: { kind: 'media', title: 'T', src: 'blob:http://127.0.0.1:1420/take', video: true, poster: 'https://cdn.example/p.png' } }],
    ['a script picture', 'image', 'javascript:alert(1)', null],
    ['a data picture', 'image', 'data:image/png;base64,AAAA', null],
  ] as const)('%s', (_, mode, src, place) => {
    expect(artifactPlace('T', src, mode, 'https://cdn.example/p.png', hosts, origins)).toEqual(place);
  });

  it.each([
    ['javascript:alert(1)'], ['data:image/png;base64,AAAA'], ['http://cdn.example/p.png'], ['blob:https://evil.example/p'],
  ])('a poster %s is not drawn', (poster) => {
    expect(artifactPlace('T', 'https://cdn.example/a.mp4', 'play', poster, hosts, origins)).toEqual({ sheet: expect.objectContaining({ poster: null }) });
  });
});

describe('where an artifact opens with no layer', () => {
  it.each([
    ['page', 'https://demo.vell.test/d/1', 'https://demo.vell.test/d/1'],
    ['page', 'http://demo.vell.test/d/1', null],
    ['page', 'javascript:alert(1)', null],
    ['image', 'http://127.0.0.1:54321/storage/v1/object/sign/x.png', 'http://127.0.0.1:54321/storage/v1/object/sign/x.png'],
    ['image', 'data:image/png;base64,AAAA', null],
    ['play', 'blob:http://127.0.0.1:1420/take', null],
    ['play', 'javascript:alert(1)', null],
  ] as const)('%s %s → %s', (mode, src, outside) => {
    expect(artifactOutside(src, mode)).toBe(outside);
  });
});

describe('a PDF by its content type', () => {
  it.each([
    ['application/pdf', true],
    ['Application/PDF; charset=binary', true],
    [' application/pdf', true],
    ['application/pdfx', false],
    ['application/pdf-viewer', false],
    ['text/html', false],
    ['text/html; x=application/pdf', false],
    ['', false],
    [null, false],
  ])('%j → %s', (type, pdf) => {
    expect(isPdfType(type)).toBe(pdf);
  });
});
