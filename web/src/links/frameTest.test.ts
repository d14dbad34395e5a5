import { describe, expect, it } from 'vitest';
import { frameAllowed } from './frameTest';

const PAGE = 'https://docs.example.com/guide';
const ORIGIN = 'https://app.vell.example';

describe('frame test', () => {
  it.each([
    ['no headers', null, null, true],
    ['X-Frame-Options DENY', 'DENY', null, false],
    ['X-Frame-Options deny, any case', 'Deny', null, false],
    ['X-Frame-Options SAMEORIGIN from another site', 'SAMEORIGIN', null, false],
    ['X-Frame-Options ALLOW-FROM (not understood) allows', 'ALLOW-FROM https://x.test', null, true],
    ["frame-ancestors 'self' only", null, "frame-ancestors 'self'", false],
    ['frame-ancestors *', null, 'frame-ancestors *', true],
    ["frame-ancestors 'none'", null, "frame-ancestors 'none'", false],
    ['frame-ancestors naming the origin', null, 'frame-ancestors https://app.vell.example', true],
    ['frame-ancestors with a wildcard host', null, 'frame-ancestors *.vell.example', true],
    ['wildcard does not match the bare domain', null, 'frame-ancestors *.app.vell.example', false],
    ['frame-ancestors with the scheme alone', null, 'frame-ancestors https:', true],
    ['frame-ancestors with another scheme', null, 'frame-ancestors http:', false],
    ['frame-ancestors with the wrong port', null, 'frame-ancestors https://app.vell.example:8443', false],
    ['frame-ancestors with any port', null, 'frame-ancestors https://app.vell.example:*', true],
    ['frame-ancestors with a path', null, 'frame-ancestors app.vell.example/some/path', true],
    ['directive name in any case, among others', null, "default-src 'self'; FRAME-ANCESTORS https://app.vell.example", true],
    ['every directive must allow (two policies)', null, 'frame-ancestors *, frame-ancestors https://other.test', false],
    ['frame-ancestors decides over DENY', 'DENY', 'frame-ancestors *', true],
    ["frame-ancestors decides over an absent header", null, "script-src 'self'", true],
    ["'self' refuses even with X-Frame-Options allowing", 'SAMEORIGIN', "frame-ancestors 'self' https://other.test", false],
  ])('%s', (_name, frameOptions, policy, allowed) => {
    expect(frameAllowed({ frameOptions, policy }, PAGE, ORIGIN)).toBe(allowed);
  });

  it.each([
    ['SAMEORIGIN from the same place', 'SAMEORIGIN', null, 'https://app.vell.example/page', true],
    ['SAMEORIGIN on another port', 'SAMEORIGIN', null, 'https://app.vell.example:8443/page', false],
    ["'self' from the same place", null, "frame-ancestors 'self'", 'https://app.vell.example/x', true],
  ])('%s', (_name, frameOptions, policy, page, allowed) => {
    expect(frameAllowed({ frameOptions, policy }, page, ORIGIN)).toBe(allowed);
  });
});
