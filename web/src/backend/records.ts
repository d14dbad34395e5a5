// The back end's rows as the page reads and writes them. Columns the page never touches are left
// out; optional members are columns that older back ends may lack.

export type Id = string;
/** ISO 8601 time in UTC, compared as text where order matters. */
export type Time = string;

export type ClearanceLevel = 'public' | 'internal' | 'confidential' | 'strictly_confidential';
export type ReplyMode = 'direct' | 'draft' | 'silent';
export type AgentPowers = 'web' | 'team';
export type PlatformName = 'ios' | 'android' | 'macos' | 'web-macos' | 'windows' | 'desktop' | 'web';

// Space and people

/** A row of `families`. */
export interface Space {
  id: Id;
  name: string;
  owner_id: Id;
  created_at: Time;
  plan?: string | null;
  locale?: string | null;
  picture_url?: string | null;
  settings?: { preview_hosts?: string[] } & Record<string, unknown>;
  arrival_reply_mode?: ReplyMode | null;
  arrival_agent_powers?: AgentPowers | null;
  arrival_clearance?: ClearanceLevel | null;
}

export interface FamilyMember {
  family_id: Id;
  account_id: Id;
  role: string;
  agent_powers?: string | null;
  clearance?: string | null;
}

export interface FamilyInvitation {
  id: Id;
  family_id: Id;
  email: string;
  scope: string;
  conversation_ids?: Id[] | null;
  created_at: Time;
  expires_at: Time;
  accepted_at: Time | null;
}

export interface Account {
  id: Id;
  first_name?: string | null;
  last_name?: string | null;
  notifications?: boolean | null;
  style?: unknown;
  show_move_provenance?: boolean | null;
  questions_closed_at?: Time | null;
  kind?: string | null;
  tool_satisfaction?: string | null;
  accountant_intro?: string | null;
  team_size?: string | null;
  first_job?: string | null;
  agent_mode?: string | null;
  heard_from?: string | null;
  keeping_other?: string | null;
  note?: string | null;
}

export interface Plan {
  code: string;
  name: string | null;
  position: number;
  people_limit: number | null;
  agents_limit: number | null;
}

/** A person of a space, as `family_people` answers it. */
export interface Person {
  account_id: Id;
  first_name: string | null;
  last_name: string | null;
  email: string | null;
  is_owner: boolean;
  /** "family" for the whole space; anything else for some groups only. */
  scope: string | null;
  last_seen_at?: Time | null;
}

// Agents, their settings and the devices that run them

/** A row of `agents`. */
export interface Agent {
  id: Id;
  family_id: Id;
  first_name: string;
  last_name?: string | null;
  handle: string;
  role?: string | null;
  doctrine?: string | null;
  keywords?: string[] | string | null;
  runtime_id?: Id | null;
  picture_url?: string | null;
  active: boolean;
  published?: boolean | null;
  publication_key?: string | null;
  publication_origins?: string[] | null;
}

export interface AgentMemory {
  id: Id;
  agent_id: Id;
  content: string;
  importance: number;
  active: boolean;
}

export interface AgentGrant {
  id: Id;
  agent_id: Id;
  kind: 'tag' | 'connector' | string;
  target: string;
  mode: 'read' | 'write' | 'use' | string;
  scope: 'once' | 'thread' | 'always' | string;
  used_at: Time | null;
  granted_by: Id | null;
  revoked_at: Time | null;
  created_at: Time;
}

export interface AgentWatch {
  id: Id;
  family_id: Id;
  agent_id: Id;
  conversation_id: Id;
  what: string;
  every: string | null;
  next_at: Time | null;
  last_fired_at: Time | null;
  active: boolean;
  card_message_id: Id | null;
}

export interface AgentAccessLog {
  job_id: Id;
  agent_id: Id;
  target: string;
  grant_id: Id | null;
  created_at: Time;
  agent_grants?: { kind: string; mode: string } | null;
}

export type RuntimeKind = 'local_runner' | 'openai' | 'anthropic' | 'vell_api';

/** A row of `runtimes`: a model provider of a space. */
export interface Runtime {
  id: Id;
  family_id?: Id;
  name: string;
  kind: RuntimeKind | string;
  config?: { provider?: string; base_url?: string; model?: string; key_name?: string } & Record<string, unknown>;
  runner_id?: Id | null;
  active: boolean;
  created_at?: Time;
}

/** What the space data keeps of a runtime. */
export type RuntimeSummary = Pick<Runtime, 'id' | 'kind' | 'name' | 'active'>;

/** A row of `runners`: a device that runs agents for a space. */
export interface Runner {
  id: Id;
  family_id: Id;
  name: string;
  capabilities?: ({ claude?: unknown } & Record<string, unknown>) | null;
  last_seen_at: Time | null;
}

/** A row of `devices`: one per install of the page. */
export interface Device {
  id: Id;
  account_id: Id;
  name: string;
  platform: PlatformName | string;
  runner_id: Id | null;
  last_seen_at: Time;
  push_token?: string | null;
}

// Threads and messages

export type ThreadKind = 'direct' | 'group' | 'public';

/** A row of `conversations`. */
export interface Thread {
  id: Id;
  family_id: Id;
  kind: ThreadKind | string;
  title: string | null;
  purpose?: string | null;
  face?: unknown;
  home?: boolean | null;
  muted?: boolean | null;
  confidentiality?: ClearanceLevel | string | null;
  runner_id?: Id | null;
  runtime_id?: Id | null;
  archived_at?: Time | null;
  last_message_at?: Time | null;
  created_by?: Id | null;
  created_at?: Time;
}

/** The columns `updateThread` may change. */
export type ThreadPatch = Partial<Pick<Thread, 'title' | 'purpose' | 'face' | 'home' | 'muted' | 'confidentiality' | 'runner_id' | 'runtime_id'>>;

export type MemberKind = 'human' | 'agent';

/** A row of `conversation_members`; (conversation_id, member_kind, member_id) is unique. */
export interface ThreadMember {
  conversation_id: Id;
  member_kind: MemberKind | string;
  member_id: Id;
  answer_order: number | null;
  pinned?: boolean | null;
  position?: number | null;
  automatic?: boolean | null;
}

export type SenderKind = 'human' | 'agent' | 'system' | 'visitor';
export type MessageKind = 'text' | 'audio' | 'image' | 'file' | 'card';
export type DispatchStatus = 'none' | 'pending' | 'running' | 'done' | 'error' | 'skipped';

/** A row of `messages`. */
export interface Message {
  id: Id;
  conversation_id: Id;
  sender_kind: SenderKind | string;
  sender_id: Id | null;
  kind: MessageKind | string;
  body: string | null;
  transcript?: string | null;
  card?: unknown;
  created_at: Time;
  reply_to?: Id | null;
  attachment_ids?: Id[] | null;
  runner_id?: Id | null;
  runtime_id?: Id | null;
  handed_to?: Id[] | null;
  forwarded_from?: Id | null;
  archived_at?: Time | null;
  dispatch_status?: DispatchStatus | string | null;
  sender_name?: string | null;
  sender_picture_url?: string | null;
}

export interface Reaction {
  message_id: Id;
  member_kind: MemberKind | string;
  member_id: Id;
  emoji: string;
  created_at: Time;
}

export interface Attachment {
  id: Id;
  family_id: Id;
  bucket: string;
  object_path: string;
  mime_type: string;
  byte_size: number;
  duration_sec?: number | null;
}

export interface MessageMove {
  message_id: Id;
  from_conversation_id: Id;
  to_conversation_id: Id;
  moved_at: Time;
}

export interface MessageMention {
  family_id: Id;
  system: string;
  object_kind: string;
  object_id: string;
  scope_id: string | null;
  created_at: Time;
}

export type JobStatus = 'pending' | 'running' | 'done' | 'error' | 'skipped';

/** A row of `runner_jobs`: one piece of agent work. */
export interface RunnerJob {
  id: Id;
  message_id: Id;
  conversation_id: Id;
  agent_id: Id;
  kind?: string | null;
  status: JobStatus | string;
  reply_message_id?: Id | null;
  error?: string | null;
  activity?: string | null;
  created_at?: Time;
  started_at?: Time | null;
  finished_at?: Time | null;
}

export interface SuggestedAction {
  id: Id;
  conversation_id: Id;
  prompt: string;
  signal_type: string | null;
  status: 'active' | 'ignored' | 'sent' | string;
  generated_at?: Time;
  ignored_at?: Time | null;
  sent_at?: Time | null;
}

// Tags, rules and Studio

export type TagKind = 'organisation' | 'project' | 'person' | 'general';

/** A row of `tags`. */
export interface Tag {
  id: Id;
  family_id: Id;
  name: string;
  renamed_name?: string | null;
  slug: string;
  message_count?: number | null;
  last_message_at?: Time | null;
  pinned?: boolean | null;
  hidden?: boolean | null;
  kind?: TagKind | string | null;
  kind_by_owner?: boolean | null;
  confidentiality?: ClearanceLevel | string | null;
}

export interface TagObject {
  family_id: Id;
  tag_id: Id;
  system: string;
  object_kind: string;
  object_id: string;
  url: string | null;
}

export interface SpaceRule {
  id: Id;
  family_id: Id;
  content: string;
  agent_id: Id | null;
  account_id: Id | null;
  conversation_id: Id | null;
  importance: number;
  active: boolean;
  created_at: Time;
}

export interface StudioTake {
  session_id: string;
  conversation_id: Id;
  family_id: Id;
  account_id: Id;
  kind: string;
  attachment_id: Id;
  mime_type: string;
  recorded_at: Time;
  ended_at: Time | null;
  duration_sec: number | null;
}

/** A row of `search_messages` and `mentions_of`; matched runs stand between U+E000 and U+E001. */
export interface MessageHit {
  message_id: Id;
  conversation_id: Id;
  conversation_kind: string;
  conversation_title: string | null;
  sender_kind: string;
  sender_id: Id | null;
  created_at: Time;
  excerpt: string;
}

/** One pair of `unread_counts`. */
export interface UnreadCount {
  conversation_id: Id;
  unread: number;
}
