export * from './connectivity';
export * from './away';
export * from './channels';
export * from './offlineTime';
export * from './update';
export { OfflineBanner } from './OfflineBanner';
export { UpdateBanner } from './UpdateBanner';
export { isOfflineError } from '../backend/errors';
