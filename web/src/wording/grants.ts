// How a granted right reads, wherever grants are shown (access cards, agent settings, access tab).
import type { Texts } from '../texts';
import { fill, groupText } from '../texts';

export interface GrantWords {
  kind: string;
  target: string;
  mode?: string | null;
  scope?: string | null;
  used_at?: string | null;
  /** For a tag grant: the tag's shown name, when the tag was found. */
  label?: string | null;
}

export function grantLabel(grant: GrantWords, texts: Texts): string {
  if (grant.kind === 'tag') return grant.label ? fill(texts.grantTag, { name: grant.label }) : texts.grantTagUnnamed;
  if (grant.kind === 'connector') return groupText(texts.connectors, grant.target);
  return grant.target;
}

export function grantModeText(grant: GrantWords, texts: Texts): string {
  if (grant.kind === 'connector' || grant.mode === 'use') return texts.modeUse;
  return grant.mode === 'write' ? texts.modeWrite : texts.modeRead;
}

function scopeText(grant: GrantWords, texts: Texts): string {
  if (grant.scope === 'once') return grant.used_at ? `${texts.scopeOnce}, ${texts.spent}` : texts.scopeOnce;
  return grant.scope === 'thread' ? texts.scopeThread : texts.scopeAlways;
}

/** "read · always", "use · once, used". */
export function grantLine(grant: GrantWords, texts: Texts): string {
  return `${grantModeText(grant, texts)} · ${scopeText(grant, texts)}`;
}
