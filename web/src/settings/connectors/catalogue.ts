// The tools an agent can be granted, in display order, and the rules about their keys.
import type { Texts } from '../../texts';

export type ConnectorId = 'tavily' | 'notion' | 'tamo' | 'browser' | 'browser_act' | 'window';
export type TileMark = 'globe' | 'notion' | 'leaf' | 'chrome' | 'pointer' | 'window';

export interface ConnectorKey {
  name: string;
  secret: boolean;
}

export interface Connector {
  id: ConnectorId;
  tile: { background: string; foreground: string; mark: TileMark };
  keys: readonly ConnectorKey[];
  /** Its key may be shared with the whole space, kept on the server. */
  family: boolean;
}

const secret = (name: string) => ({ name, secret: true });
const plain = (name: string) => ({ name, secret: false });

export const connectorCatalogue: readonly Connector[] = [
  { id: 'tavily', tile: { background: '#EAF6FD', foreground: '#1D84C6', mark: 'globe' }, keys: [secret('tavily')], family: false },
  { id: 'notion', tile: { background: '#FFFFFF', foreground: '#111111', mark: 'notion' }, keys: [secret('notion')], family: true },
  {
    id: 'tamo',
    tile: { background: '#2f5fe0', foreground: '#FFFFFF', mark: 'leaf' },
    keys: [plain('tamo_url'), secret('tamo_anon_key'), plain('tamo_email'), secret('tamo_password')],
    family: false,
  },
  { id: 'browser', tile: { background: '#FFFFFF', foreground: '#1A73E8', mark: 'chrome' }, keys: [], family: false },
  { id: 'browser_act', tile: { background: '#FFFFFF', foreground: '#1A73E8', mark: 'pointer' }, keys: [], family: false },
  { id: 'window', tile: { background: '#179a86', foreground: '#FFFFFF', mark: 'window' }, keys: [], family: false },
];

export function keyLabel(texts: Texts, name: string): string {
  return (texts.connectorKeys as Record<string, string>)[name] ?? texts.apiKey;
}

/** Set up on this computer: the CRM when it can sign in here, the others when all their keys are here. */
export function setUpHere(connector: Connector, deviceKeys: readonly string[], crmOnDevice: boolean): boolean {
  if (connector.id === 'tamo') return crmOnDevice;
  return connector.keys.length > 0 && connector.keys.every((key) => deviceKeys.includes(key.name));
}

/** The label of the first key left blank, or the trimmed values to store. */
export function checkKeys(connector: Connector, typed: Readonly<Record<string, string>>, texts: Texts): { missing: string } | { values: Record<string, string> } {
  const values: Record<string, string> = {};
  for (const key of connector.keys) {
    const value = (typed[key.name] ?? '').trim();
    if (!value) return { missing: keyLabel(texts, key.name) };
    values[key.name] = value;
  }
  return { values };
}

/** The first names of the agents holding a grant on the connector. */
export function grantedTo(connectorId: string, grants: readonly { agent_id: string; kind: string; target: string }[], agents: readonly { id: string; first_name: string }[]): string[] {
  const holders = new Set(grants.filter((grant) => grant.kind === 'connector' && grant.target === connectorId).map((grant) => grant.agent_id));
  return agents.filter((agent) => holders.has(agent.id)).map((agent) => agent.first_name);
}

export type RelayState = 'absent' | 'off' | 'pending' | 'on';

/** The back end's relay answer as a state; a back end without the relay has none. */
export function relayStateOf(answer: unknown): RelayState {
  return answer === 'connected' ? 'on' : answer === 'pending' ? 'pending' : answer === 'off' ? 'off' : 'absent';
}

/** The program refuses a site with "… is not a site"; any other failure (a file that cannot be written) keeps its own words. */
export function pageHostFailure(message: string, texts: Texts): string {
  return message.endsWith(' is not a site') ? texts.pageHostInvalid : message;
}
