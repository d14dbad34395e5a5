// The desktop bridge: everything the page asks of the program, with a fixed answer elsewhere.
export * from './platform';
export * from './commands';
export * from './windows';
export * from './LeadFlag';
export * from './menus';
export * from './deepLinks';
export * from './notifications';
export * from './pageWindows';
export { sendPairingCode, pairRunner } from '../signin/pairing';
