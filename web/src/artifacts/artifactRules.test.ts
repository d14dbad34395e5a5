import { describe, expect, it } from 'vitest';
import { parseArtifact } from '../cards/card';
import { agent } from '../test/records';
import { artifactFacts, artifactLabel, makerOf, sheetMode, TAKE_TYPE } from './artifactRules';

const card = (fields: Record<string, unknown>) => parseArtifact({ kind: 'artifact', title: 'T', ...fields })!;
const signed = 'http://b/storage/v1/object/sign/attachments/x?token=t';

describe('an artifact card', () => {
  it.each([
    ['a picture by address', { media: 'image', url: 'https://c/p.png' }, null, null, { kind: 'media', source: 'https://c/p.png', inlineVideo: false, still: 'https://c/p.png' }],
    ['a gif animation is a picture', { media: 'animation', url: 'https://c/a.GIF' }, null, null, { inlineVideo: false, still: 'https://c/a.GIF' }],
    ['an mp4 animation plays inline', { media: 'animation', url: 'https://c/a.mp4?v=2' }, null, null, { inlineVideo: true }],
    ['an animation whose attachment is a video', { media: 'animation', attachment_id: 'a1' }, 'video/webm', signed, { source: signed, inlineVideo: true }],
    ['an animation attachment not read yet', { media: 'animation', attachment_id: 'a1' }, null, null, { source: null, inlineVideo: false, still: null }],
    ['a demo shows its poster', { media: 'demo', url: 'https://d/x', poster_url: 'https://c/p.png' }, null, null, { still: 'https://c/p.png', inlineVideo: false }],
    ['a video image is not inline', { media: 'image', url: 'https://c/a.mp4' }, null, null, { inlineVideo: false, still: 'https://c/a.mp4' }],
    ['a take shows its poster, never plays inline', { media: 'animation', attachment_id: 'a1', poster_url: 'https://c/p.png' }, TAKE_TYPE, signed, { kind: 'take', inlineVideo: false, still: 'https://c/p.png' }],
  ])('%s', (_, fields, type, url, expected) => {
    expect(artifactFacts(card(fields), { type, url }, null)).toMatchObject(expected);
  });

  it('takes the poster attachment before the poster address', () => {
    expect(artifactFacts(card({ media: 'demo', url: 'https://d/x', poster_url: 'https://c/p.png' }), { type: null, url: null }, signed).poster).toBe(signed);
  });

  it.each([
    ['play', { inlineVideo: true, kind: 'media' }, 'play'],
    ['play', { inlineVideo: false, kind: 'media' }, 'image'],
    ['play', { inlineVideo: false, kind: 'take' }, 'play'],
    ['page', { inlineVideo: false, kind: 'media' }, 'page'],
    ['image', { inlineVideo: true, kind: 'media' }, 'image'],
  ] as const)('opens a %s with %o as %s', (mode, facts, shown) => {
    expect(sheetMode(mode, facts)).toBe(shown);
  });

  it.each([
    ['page', false, true, 'openHere'],
    ['page', false, false, 'openInBrowser'],
    ['play', false, false, 'artifactPlay'],
    ['image', false, false, 'fullScreen'],
    ['play', true, false, 'takeOpening'],
  ] as const)('a %s (preparing %s, inside %s) says %s', (mode, preparing, inside, label) => {
    expect(artifactLabel(mode, preparing, inside)).toBe(label);
  });

  const ada = agent({ handle: 'ada', first_name: 'Ada' });
  it.each([
    ['ada', { name: 'Ada', agent: ada }],
    ['ADA', { name: 'Ada', agent: ada }],
    ['visual-studio', { name: 'Visual-studio', agent: null }],
    [null, null],
  ])('made by %j', (madeBy, maker) => {
    expect(makerOf(madeBy, [ada])).toEqual(maker);
  });
});
