-- pcs.csv: code, "name", unit code, geographic code, conversion code, method
-- code, deprecated flag, -, -, -, then per parameter: value, unit code, -.
-- The parameters of the supported methods come in the order the projector
-- reads them; other methods get none.
WITH
param(conversion, code, value, uom) AS (
  SELECT code, param1_code, param1_value, param1_uom_code FROM conversion_table WHERE auth_name = 'EPSG'
  UNION ALL SELECT code, param2_code, param2_value, param2_uom_code FROM conversion_table WHERE auth_name = 'EPSG'
  UNION ALL SELECT code, param3_code, param3_value, param3_uom_code FROM conversion_table WHERE auth_name = 'EPSG'
  UNION ALL SELECT code, param4_code, param4_value, param4_uom_code FROM conversion_table WHERE auth_name = 'EPSG'
  UNION ALL SELECT code, param5_code, param5_value, param5_uom_code FROM conversion_table WHERE auth_name = 'EPSG'
  UNION ALL SELECT code, param6_code, param6_value, param6_uom_code FROM conversion_table WHERE auth_name = 'EPSG'
  UNION ALL SELECT code, param7_code, param7_value, param7_uom_code FROM conversion_table WHERE auth_name = 'EPSG'),
layout(method, position, code) AS (VALUES
  -- transverse Mercator, Lambert 1SP, oblique stereographic:
  -- latitude and longitude of the natural origin, scale, false easting and northing
  (9807, 1, 8801), (9807, 2, 8802), (9807, 3, 8805), (9807, 4, 8806), (9807, 5, 8807),
  (9801, 1, 8801), (9801, 2, 8802), (9801, 3, 8805), (9801, 4, 8806), (9801, 5, 8807),
  (9809, 1, 8801), (9809, 2, 8802), (9809, 3, 8805), (9809, 4, 8806), (9809, 5, 8807),
  -- Lambert 2SP, Albers: false origin latitude and longitude, standard
  -- parallels, easting and northing at the false origin
  (9802, 1, 8821), (9802, 2, 8822), (9802, 3, 8823), (9802, 4, 8824), (9802, 5, 8826), (9802, 6, 8827),
  (9822, 1, 8821), (9822, 2, 8822), (9822, 3, 8823), (9822, 4, 8824), (9822, 5, 8826), (9822, 6, 8827),
  -- Hotine oblique Mercator (variants A and B): false easting and northing,
  -- latitude and longitude of the centre, azimuth, rectified grid angle, scale
  (9812, 1, 8806), (9812, 2, 8807), (9812, 3, 8811), (9812, 4, 8812), (9812, 5, 8813), (9812, 6, 8814),
  (9812, 7, 8815),
  (9815, 1, 8816), (9815, 2, 8817), (9815, 3, 8811), (9815, 4, 8812), (9815, 5, 8813), (9815, 6, 8814),
  (9815, 7, 8815))
SELECT p.code || ',"' || replace(p.name, '"', '') || '",' ||
       (SELECT a.uom_code FROM axis a
        WHERE a.coordinate_system_auth_name = p.coordinate_system_auth_name
          AND a.coordinate_system_code = p.coordinate_system_code
        ORDER BY a.coordinate_system_order LIMIT 1) || ',' ||
       p.geodetic_crs_code || ',' || p.conversion_code || ',' || c.method_code || ',' || p.deprecated || ',,,' ||
       coalesce((SELECT group_concat(item, ',') FROM (
                   SELECT ',' || pa.value || ',' || pa.uom AS item
                   FROM layout l JOIN param pa ON pa.conversion = c.code AND pa.code = l.code
                   WHERE l.method = c.method_code ORDER BY l.position)), '')
FROM projected_crs p
JOIN conversion_table c ON c.auth_name = p.conversion_auth_name AND c.code = p.conversion_code
WHERE p.auth_name = 'EPSG' AND p.geodetic_crs_auth_name = 'EPSG'
ORDER BY CAST(p.code AS INTEGER);
