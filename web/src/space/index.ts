// The signed-in user's space data, its offline cache and this install's device registration.
export * from './types';
export { SpaceStore, type CachedFamily } from './SpaceStore';
export { useSpaceState, spaceStore } from './useSpaceState';
export { orderThreads, compareThreads, reorderRows, ownRowsOf, byNewest, type OwnRowChange } from './threadOrder';
export { spaceUnreadCounts, type SpaceThread } from './spaceUnread';
export { cacheRead, cacheWrite, cacheClear, familyKey, threadKey, CACHE_DATABASE, type CacheEntry } from './cache';
export { precacheThreads, type CachedThread } from './precache';
export { installId } from './installId';
export { takeInvitationFromAddress } from './invitations';
export { useDeviceRegistration, registerDevice, DEVICE_HEARTBEAT_MS } from './deviceRegistration';
export { handleOf } from './spaceOperations';
