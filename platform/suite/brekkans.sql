-- Sample content of the tool catalogue for the stand-in tools: five tools
-- (one without arguments), the module "common", twenty arguments and three
-- argument groups. Loaded after the catalogue schema.
BEGIN;
INSERT INTO "Brekkan" ("Brekkan", "Order", "Desc", "Active", "CreatedAt", "CreatedBy") VALUES
  ('dunmere', 1, 'classifies and thins point clouds', 1, '2024-01-01 00:00:00.000', 'setup'),
  ('orphan', 2, 'a tool without arguments', 1, '2024-01-01 00:00:00.000', 'setup'),
  ('quistal', 3, 'reports the contents of point files', 1, '2024-01-01 00:00:00.000', 'setup'),
  ('quistor', 4, 'reprojects point files', 1, '2024-01-01 00:00:00.000', 'setup'),
  ('tool', 5, 'a general tool', 1, '2024-01-01 00:00:00.000', 'setup');

INSERT INTO "Module" ("Module", "Order", "Description", "CreatedAt", "CreatedBy") VALUES
  ('common', 1, 'arguments every tool understands', '2024-01-01 00:00:00.000', 'setup');

INSERT INTO "Argument" ("ArgumentId", "Name", "Desc", "ParamCount", "ParamSample", "CreatedAt", "CreatedBy") VALUES
  (1, 'i', 'input file(s) [file]', 1, 'in.laz', '2024-01-01 00:00:00.000', 'setup'),
  (2, 'o', 'output file [file]', 1, 'out.laz', '2024-01-01 00:00:00.000', 'setup'),
  (3, 'odir', 'output folder [folder]', 1, '/tmp/out', '2024-01-01 00:00:00.000', 'setup'),
  (4, 'v', 'verbose output', 0, NULL, '2024-01-01 00:00:00.000', 'setup'),
  (5, 'vv', 'very verbose output', 0, NULL, '2024-01-01 00:00:00.000', 'setup'),
  (6, 'cores', 'number of processes [n]', 1, '32', '2024-01-01 00:00:00.000', 'setup'),
  (7, 'keep_class', 'keep points of class [class]', 1, '6', '2024-01-01 00:00:00.000', 'setup'),
  (8, 'drop_class', 'drop points of classes [class] and [class2]', 2, NULL, '2024-01-01 00:00:00.000', 'setup'),
  (9, 'keep_random_fraction', 'keep a random [fraction] of the points', 1, '0.5', '2024-01-01 00:00:00.000', 'setup'),
  (10, 'set_version', 'write file version [version]', 1, '1.4', '2024-01-01 00:00:00.000', 'setup'),
  (11, 'epsg', 'coordinate system [code]', 1, '4326', '2024-01-01 00:00:00.000', 'setup'),
  (12, 'parse', 'columns of text input [format]', 1, 'xyzc', '2024-01-01 00:00:00.000', 'setup'),
  (13, 'sep', 'column separator [separator]', 1, 'space', '2024-01-01 00:00:00.000', 'setup'),
  (14, 'ellipsoid', 'ellipsoid by number [number]', 1, '24', '2024-01-01 00:00:00.000', 'setup'),
  (15, 'point_size', 'point record size [size]', 1, '36', '2024-01-01 00:00:00.000', 'setup'),
  (16, 'utm', 'UTM zone [zone]', 1, '32U', '2024-01-01 00:00:00.000', 'setup'),
  (17, 'sp83', 'state plane zone [zone]', 1, 'CO_S', '2024-01-01 00:00:00.000', 'setup'),
  (18, 'timeout', 'stop after [seconds]', 1, '60', '2024-01-01 00:00:00.000', 'setup'),
  (19, 'compressed', 'write compressed output [0/1 compress]', 1, '1', '2024-01-01 00:00:00.000', 'setup'),
  (20, 'nc', 'no consistency check', 0, NULL, '2024-01-01 00:00:00.000', 'setup');

INSERT INTO "ModuleArgument" ("Module", "ArgumentId") VALUES
  ('common', 1), ('common', 4), ('common', 5), ('common', 6);

INSERT INTO "BrekkanModule" ("Brekkan", "Module") VALUES
  ('quistal', 'common'), ('dunmere', 'common'), ('tool', 'common');

INSERT INTO "BrekkanArgument" ("Brekkan", "ArgumentId") VALUES
  ('quistal', 1), ('quistal', 10), ('quistal', 11), ('quistal', 19), ('quistal', 20),
  ('dunmere', 2), ('dunmere', 3), ('dunmere', 7), ('dunmere', 8), ('dunmere', 9), ('dunmere', 12), ('dunmere', 13),
  ('quistor', 2), ('quistor', 14), ('quistor', 15), ('quistor', 16), ('quistor', 17),
  ('tool', 2), ('tool', 18);

INSERT INTO "AGroup" ("AGroup", "Prio", "Order", "Name", "Description") VALUES
  ('io', 1, 1, 'Input and output', 'files read and written'),
  ('tool', 2, 2, 'Tool settings', 'how a tool works'),
  ('filter', 3, 3, 'Point filter', 'which points are kept');

INSERT INTO "ArgumentAGroup" ("ArgumentId", "AGroup") VALUES
  (1, 'io'), (2, 'io'), (3, 'io'),
  (5, 'tool'), (6, 'tool'), (10, 'tool'), (11, 'tool'), (12, 'tool'), (13, 'tool'), (14, 'tool'),
  (15, 'tool'), (16, 'tool'), (17, 'tool'), (18, 'tool'), (19, 'tool'), (20, 'tool'),
  (7, 'filter'), (7, 'tool'), (8, 'filter'), (9, 'filter');
COMMIT;
