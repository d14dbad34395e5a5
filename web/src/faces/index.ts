// Faces and names of agents, people and groups, shared by every screen.
export { Avatar } from './Avatar';
export { AgentAvatar } from './AgentAvatar';
export { PersonAvatar, type AvatarPerson } from './PersonAvatar';
export { GroupAvatar, GroupFaceIconShapes } from './GroupAvatar';
export { AIBadge, ModelBadge } from './AIBadge';
export { FaceTones, toneOfSeed, type FaceTone } from './tones';
export { faceToneIndex } from './faceToneIndex';
export { initialsOf } from './initials';
export { displayName, type Named } from './displayName';
export { GroupFaceIcons, readGroupFace, groupLetters, type GroupFace, type GroupFaceIcon } from './groupFace';
export { initialsPicture, drawnFacePicture } from './pictures';
export { directThreadPerson, threadPeople, reachablePeople, personThreadTitle } from './threadPeople';
export { nonOwnerPeople, groupPersonIds, listDiff } from './groupPeople';
export { peopleRows, type PersonRow, type PersonStatus, type PersonReach } from './peopleRows';
