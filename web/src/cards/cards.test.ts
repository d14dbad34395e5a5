import { describe, expect, it } from 'vitest';
import { TextTable } from '../texts/table';
import { everyText } from '../wording/schedule';
import { artifactOpening, cardVariant, httpsAddress, parseArtifact, readCard, remindOffered } from './card';
import { isArtifactCard } from './cardFacts';
import { backWhen, chosenDay, inAnHour, nextMonthAt, reminderChoices } from './reminders';

const texts = TextTable.en;
const local = (y: number, m: number, d: number, h = 0, min = 0, s = 0) => new Date(y, m - 1, d, h, min, s);
const hm = (d: Date) => `${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()} ${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}:${String(d.getSeconds()).padStart(2, '0')}`;

describe('reading a card', () => {
  it.each([
    [{ page: 'https://www.example.com/x' }, 'https://www.example.com/x'],
    [{ page: '  https://example.com/a  ' }, 'https://example.com/a'],
    [{ page: { url: 'https://example.com/plan' } }, 'https://example.com/plan'],
    [{ page: 'http://example.com/x' }, null],
    [{ page: 'javascript:alert(1)' }, null],
    [{ page: 'https://' }, null],
    [{ page: 42 }, null],
  ])('page of %j', (card, page) => expect(readCard(card).page).toBe(page));

  it('counts a key of the wrong type as absent', () => {
    expect(readCard({ title: 7, action: ['x'], answer: true, watch: 'soon', grant: { kind: 'tag' } })).toMatchObject({ title: null, action: null, answer: null, watch: null, grant: null });
    expect(readCard(null)).toMatchObject({ title: null, page: null });
  });

  it.each([
    [{ grant: { kind: 'tag', target: 't1', mode: 'read' } }, 'access'],
    [{ grant: { kind: 'tag', mode: 'read' }, title: 'No target' }, 'plain'],
    [{ watch: { at: '2026-12-07T08:00:00Z' } }, 'watch'],
    [{ kind: 'reply_draft', for: 'p1' }, 'draft'],
    [{ kind: 'reply_draft' }, 'plain'],
    [{ kind: 'artifact', title: 'Deck', url: 'https://example.com/deck' }, 'artifact'],
    [{ kind: 'artifact', title: 'Deck', url: 'http://example.com/deck' }, 'plain'],
    [{ title: 'Go ahead?' }, 'plain'],
  ])('%j is a %s card', (card, variant) => expect(cardVariant(card)).toBe(variant));
});

describe('artifacts', () => {
  it.each([
    [{ url: 'https://x.test/a.gif' }, 'animation', 'play'],
    [{ url: 'https://x.test/a.MP4?x=1' }, 'animation', 'play'],
    [{ url: 'https://x.test/a.png#top' }, 'image', 'image'],
    [{ url: 'https://x.test/demo' }, 'demo', 'page'],
    [{ url: 'https://x.test/a.png', media: 'deck' }, 'deck', 'page'],
    [{ attachment_id: 'f1' }, 'image', 'image'],
    [{ attachment_id: 'f1', media: 'animation' }, 'animation', 'play'],
    [{ attachment_id: 'f1', media: 'demo' }, 'demo', 'image'],
    [{ attachment_id: 'f1', media: 'film' }, 'image', 'image'],
  ])('%j is %s and opens as %s', (keys, media, opening) => {
    const artifact = parseArtifact({ kind: 'artifact', title: 'Made', ...keys })!;
    expect(artifact.media).toBe(media);
    expect(artifactOpening(artifact)).toBe(opening);
  });

  it.each([
    [{ kind: 'artifact', url: 'https://x.test/a.png' }],
    [{ kind: 'artifact', title: '   ', url: 'https://x.test/a.png' }],
    [{ kind: 'artifact', title: 'No thing' }],
    [{ kind: 'artifact', title: 'Plain http', url: 'http://x.test/demo' }],
    [{ kind: 'artifact', title: 'Script', url: 'javascript:alert(1)' }],
    [{ kind: 'draft', title: 'Other kind', url: 'https://x.test/a.png' }],
  ])('%j is no artifact', (card) => {
    expect(parseArtifact(card)).toBeNull();
    expect(isArtifactCard(card)).toBe(false);
  });

  it('trims its texts, drops blank ones, reads the maker in lower case and keeps only known sources', () => {
    expect(parseArtifact({ kind: 'artifact', title: ' Demo ', url: 'https://x.test/d', caption: '  ', action: ' Send it ', source: 'elsewhere', made_by: ' Bruno ', poster_url: 'http://x.test/p.png' })).toEqual({
      title: 'Demo', media: 'demo', url: 'https://x.test/d', attachmentId: null, posterUrl: null, posterAttachmentId: null,
      caption: null, action: 'Send it', source: null, madeBy: 'bruno',
    });
  });
});

describe('watch repeat rules', () => {
  it.each([
    ['1 day', 'every day'], ['1day', 'every day'], ['3 Days', 'every 3 days'],
    ['1 hour', 'every hour'], ['2 hours', 'every 2 hours'], ['02:00:00', 'every 2 hours'], ['01:00:00', 'every hour'],
    ['weekly', 'every weekly'],
  ])('%j reads %j', (rule, text) => expect(everyText(rule, texts)).toBe(text));
});

describe('reminder times', () => {
  it.each([
    [local(2026, 12, 3, 17, 30, 0), 'remindInAnHour', '2026-12-3 18:30:00'],
    [local(2026, 12, 3, 17, 30, 20), 'remindInAnHour', '2026-12-3 18:45:00'],
    [local(2026, 12, 3, 17, 1, 0), 'remindInAnHour', '2026-12-3 18:15:00'],
    [local(2026, 12, 3, 23, 50, 0), 'remindInAnHour', '2026-12-4 01:00:00'],
    [local(2026, 12, 3, 16, 45, 0), 'remindTonight', '2026-12-3 18:00:00'],
    [local(2026, 12, 3, 17, 0, 0), 'remindTonight', '2026-12-3 18:00:00'],
    [local(2026, 12, 3, 17, 0, 1), 'remindInAnHour', '2026-12-3 18:15:00'],
  ])('at %s the first choice is %s at %s', (now, key, at) => {
    const [first] = reminderChoices(now).soon;
    expect(first.key).toBe(key);
    expect(hm(first.at)).toBe(at);
  });

  it('puts the later choices at nine', () => {
    const { soon, notRipe } = reminderChoices(local(2026, 12, 30, 10, 12, 33));
    expect([...soon.slice(1), ...notRipe].map((c) => `${c.key} ${hm(c.at)}`)).toEqual([
      'remindTomorrow 2026-12-31 09:00:00', 'remindInThreeDays 2027-1-2 09:00:00',
      'remindInAWeek 2027-1-6 09:00:00', 'remindInTwoWeeks 2027-1-13 09:00:00', 'remindInAMonth 2027-1-30 09:00:00',
    ]);
  });

  it.each([
    [local(2027, 1, 31), '2027-2-28 09:00:00'],
    [local(2028, 1, 31), '2028-2-29 09:00:00'],
    [local(2026, 3, 31), '2026-4-30 09:00:00'],
    [local(2026, 12, 15), '2027-1-15 09:00:00'],
  ])('a month after %s is %s', (now, at) => expect(hm(nextMonthAt(now))).toBe(at));

  it.each([
    ['2026-12-04', '2026-12-4 09:00:00'],
    ['2026-12-03', null],
    ['2027-12-03', '2027-12-3 09:00:00'],
    ['2027-12-04', null],
    ['2027-02-30', null],
    ['2026-12-4', null],
    ['', null],
  ])('"On a date" %j gives %j', (day, at) => {
    const found = chosenDay(day, local(2026, 12, 3, 15, 0, 0));
    expect(found ? hm(found) : null).toBe(at);
  });

  it('reads "Back" with the time today and the day otherwise', () => {
    const now = local(2026, 12, 3, 10, 0, 0);
    expect(backWhen(local(2026, 12, 3, 18, 30), now, 'en-GB')).toBe('18:30');
    expect(backWhen(local(2026, 12, 4, 9, 0), now, 'en-GB')).toBe('Fri 4 Dec, 09:00');
  });

  it('rounds an hour on that falls on a quarter no further', () => {
    expect(hm(inAnHour(local(2026, 12, 3, 8, 15, 0)))).toBe('2026-12-3 09:15:00');
  });
});

describe('which cards can be put aside', () => {
  const base = { sender_kind: 'agent', kind: 'card', card: { title: 'Go?' }, dispatch_status: 'none' };
  it.each([
    [base, false, true],
    [{ ...base, dispatch_status: null }, false, true],
    [base, true, false],
    [{ ...base, dispatch_status: 'pending' }, false, false],
    [{ ...base, sender_kind: 'human' }, false, false],
    [{ ...base, card: { title: 'Go?', answer: 'confirmed' } }, false, false],
    [{ ...base, card: { watch: { at: 'x' } } }, false, false],
    [{ ...base, card: { grant: { kind: 'tag', target: 't' } } }, false, false],
    [{ ...base, card: { grant: { kind: 'tag' } } }, false, true],
    [{ ...base, card: { kind: 'artifact', title: 'A', url: 'https://x.test/a.png' } }, false, false],
  ])('%j with thumbs %s: %s', (message, thumbs, offered) => expect(remindOffered(message, thumbs)).toBe(offered));
});

describe('https addresses', () => {
  it('reads only https with a host', () => {
    expect(httpsAddress('https://example.com')).toBe('https://example.com/');
    expect(httpsAddress('ftp://example.com')).toBeNull();
  });
});
