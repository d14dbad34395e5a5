import type { Texts } from '../../texts';
import type { ToolRow } from './agentData';

const ORIGINS = [
  ['engine', 'toolsEngine'],
  ['grant', 'toolsGranted'],
  ['connector', 'toolsConnectors'],
] as const;

/** The tools in their three groups, in this order; empty groups left out. */
export function toolsByOrigin(tools: readonly ToolRow[], texts: Texts): { origin: string; title: string; tools: ToolRow[] }[] {
  return ORIGINS.map(([origin, key]) => ({ origin, title: texts[key], tools: tools.filter((tool) => tool.origin === origin) })).filter((group) => group.tools.length > 0);
}
